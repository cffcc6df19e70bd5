// One application as the interface holds it, read from an element of the backend's jobs list.
import { parseOutcome, type Outcome } from './outcomes';
import { asObject, scalarText, textOrNull } from './json';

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

type Raw = Record<string, unknown>;

/** A field the job carries, read by its rule; one it leaves out is the held value, when there is one. */
function field<T>(r: Raw, key: string, held: T | undefined, read: (v: unknown) => T): T {
  return held !== undefined && r[key] === undefined ? held : read(r[key]);
}

/**
 * Reads a job the backend sent: fields it carries are read by the list's rules, fields it leaves
 * out are taken from `held` (an update carries only what changed) or read as missing.
 */
function readApplication(r: Raw, held: ApplicationRecord | undefined, id: string): ApplicationRecord {
  const lastUpdated = field(r, 'date_added', held?.lastUpdated, scalarText);
  return {
    id,
    title: field(r, 'job_title', held?.title, scalarText),
    company: field(r, 'company', held?.company, scalarText),
    location: field(r, 'location', held?.location, scalarText),
    platform: field(r, 'platform', held?.platform, scalarText),
    url: field(r, 'url', held?.url, scalarText),
    status: field(r, 'application_status', held?.status, scalarText),
    appliedDate: held && r.applied_date === undefined ? held.appliedDate : scalarText(r.applied_date) || lastUpdated,
    lastUpdated,
    errorMessage: field(r, 'error_message', held?.errorMessage, textOrNull),
    outcome: field(r, 'outcome', held?.outcome, parseOutcome),
  };
}

/** One element of the backend's `jobs` array as a record; null when it has no identifier. */
export function toApplicationRecord(raw: unknown): ApplicationRecord | null {
  const r = asObject(raw);
  if (!r || r.id === undefined || r.id === null || r.id === '') return null;
  return readApplication(r, undefined, String(r.id));
}

/**
 * A held record after a job update of the jobs-status stream: its status (`application_status`,
 * else `status`), error message and dates, where the update gives them, read as the list reads them.
 */
export function updateApplication(held: ApplicationRecord, update: Raw): ApplicationRecord {
  const { application_status, status, error_message, applied_date, date_added } = update;
  return readApplication(
    { application_status: application_status ?? status, error_message, applied_date, date_added },
    held,
    held.id,
  );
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
