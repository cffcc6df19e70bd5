// One application as the interface holds it, read from an element of the backend's jobs list.
import { parseOutcome, type Outcome } from './outcomes';
import { scalarText } from './json';

export type ApplicationStatus = 'completed' | 'in_progress' | 'failed' | 'skipped';

/** One application as the interface holds it. */
export interface ApplicationRecord {
  id: string;
  title: string;
  company: string;
  location: string;
  platform: string;
  url: string;
  /** "completed", "in_progress", "failed", "skipped", or whatever else the backend sent. */
  status: string;
  /** When it was applied (or queued), as the backend's date-time text; "" when unknown. */
  appliedDate: string;
  lastUpdated: string;
  errorMessage: string | null;
  outcome: Outcome | null;
}

/** One element of the backend's `jobs` array as a record; null when it has no identifier. */
export function toApplicationRecord(raw: unknown): ApplicationRecord | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Record<string, unknown>;
  if (r.id === undefined || r.id === null || r.id === '') return null;
  const dateAdded = scalarText(r.date_added);
  return {
    id: String(r.id),
    title: scalarText(r.job_title),
    company: scalarText(r.company),
    location: scalarText(r.location),
    platform: scalarText(r.platform),
    url: scalarText(r.url),
    status: scalarText(r.application_status),
    appliedDate: scalarText(r.applied_date) || dateAdded,
    lastUpdated: dateAdded,
    errorMessage: typeof r.error_message === 'string' && r.error_message !== '' ? r.error_message : null,
    outcome: parseOutcome(r.outcome),
  };
}

/** The records of a jobs-list answer; a missing array counts as empty. */
export function parseApplications(body: unknown): ApplicationRecord[] {
  const jobs = (body as { jobs?: unknown } | null)?.jobs;
  if (!Array.isArray(jobs)) return [];
  const out: ApplicationRecord[] = [];
  for (const raw of jobs) {
    const record = toApplicationRecord(raw);
    if (record) out.push(record);
  }
  return out;
}

/** The records of a jobs-list answer as it came: its JSON text in a blob. */
export async function readApplicationsAnswer(body: Blob): Promise<ApplicationRecord[]> {
  return parseApplications(JSON.parse(await body.text()));
}
