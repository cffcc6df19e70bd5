// The auto-populate calls and what a successful apply refreshes.
import type { QueryClient } from '@tanstack/react-query';
import { apiClient } from '../../api/client';
import { asObject } from '../json';
import { profileKeys } from '../profile';
import { qaKeys } from '../qaKeys';
import { uploadFile } from '../resumes';
import { preparePlan, readApplyResult, READ_TIMEOUT_MS, type ApplyResult, type Plan } from './plan';

const BASE = '/api/user-profile/resume/auto-populate';

function planOf(answer: unknown): Plan {
  const plan = preparePlan(asObject(answer)?.plan);
  if (!plan) throw new Error('The answer held no plan.');
  return plan;
}

/** Reads the résumé saved with the backend. */
export async function previewPlan(force: boolean, signal?: AbortSignal): Promise<Plan> {
  return planOf(await apiClient.post(`${BASE}/preview${force ? '?force=true' : ''}`, undefined, { timeoutMs: READ_TIMEOUT_MS, signal }));
}

/** Reads a file without saving it. */
export async function parsePlan(file: File, force: boolean): Promise<Plan> {
  return planOf(await uploadFile(`${BASE}/parse`, file, force ? { force: 'true' } : {}, READ_TIMEOUT_MS));
}

export async function applyPlan(plan: Plan): Promise<ApplyResult> {
  return readApplyResult(await apiClient.post(`${BASE}/apply`, { plan_id: plan.plan_id, plan }));
}

/** Refreshes everything an apply can have changed. */
export function refreshAfterApply(client: QueryClient, result: ApplyResult): Promise<void> {
  const keys = [
    profileKeys.user,
    profileKeys.experience,
    profileKeys.education,
    profileKeys.skills,
    profileKeys.certifications,
    profileKeys.projects,
    profileKeys.completeness,
    ...(result.qa_seeded > 0 ? [qaKeys.library] : []),
  ];
  return Promise.all(keys.map((queryKey) => client.invalidateQueries({ queryKey }))).then(() => undefined);
}
