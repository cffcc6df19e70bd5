// The Storage tab's logic: database figures, data groups, clean-up ages, browser
// profiles, the restore report, and the names of the files it saves.
import { asObject, num, text } from '../../shared/domain/json';
import { wordFor } from '../../shared/domain/countText';

export interface DatabaseInfo {
  path: string;
  sizeBytes: number;
  sizeHuman: string;
  /** The date and the time separated by a blank; empty when unknown. */
  modified: string;
  /** Table name to row count; a negative count means not countable. */
  tables: Record<string, number>;
}

export function readDatabaseInfo(answer: unknown): DatabaseInfo {
  const d = asObject(asObject(answer)?.database) ?? {};
  const tables: Record<string, number> = {};
  for (const [name, count] of Object.entries(asObject(d.tables) ?? {})) {
    if (typeof count === 'number' && Number.isFinite(count)) tables[name] = count;
  }
  return {
    path: text(d.path),
    sizeBytes: num(d.size_bytes),
    sizeHuman: text(d.size_human) || '0 B',
    modified: text(d.modified),
    tables,
  };
}

export const DATA_GROUPS = [
  {
    key: 'jobs',
    label: 'Job applications',
    description: 'What the bot has applied to, plus pending and skipped entries.',
    tables: ['jobs_to_apply'],
  },
  {
    key: 'answers',
    label: 'Your answers',
    description: 'Pre-answered questions, AI-cached answers, and live-helper sessions.',
    tables: ['job_application_qa_library', 'ai_question_cache', 'manual_qa_sessions'],
  },
  {
    key: 'emails',
    label: 'Email replies',
    description: 'Generated email drafts and the rules that shaped them.',
    tables: ['email_responses', 'email_response_rules'],
  },
  {
    key: 'background',
    label: 'Background',
    description: 'Profile, work history, education, skills, and uploaded resumes.',
    tables: ['user_profile', 'user_work_experience', 'user_education', 'user_skills', 'user_certifications', 'user_resumes'],
  },
  {
    key: 'preferences',
    label: 'Preferences & settings',
    description: 'Application defaults, schedules, and configured platforms.',
    tables: ['application_preferences', 'schedules', 'platform_configs'],
  },
  { key: 'support', label: 'Conversations', description: 'Chat history with the live helper.', tables: ['conversations', 'messages'] },
] as const;

/** The sum of the tables' counts; a count that cannot be counted adds nothing. */
export const countOf = (tables: Record<string, number>, names: readonly string[]) =>
  names.reduce((n, name) => n + Math.max(0, tables[name] ?? 0), 0);

export const totalEntries = (tables: Record<string, number>) => countOf(tables, Object.keys(tables));

export const grouped = (n: number) => n.toLocaleString();

/** "Last change": the date, and the time below it. */
export function lastChange(modified: string): { date: string; time: string } {
  if (!modified) return { date: '—', time: '' };
  const blank = modified.indexOf(' ');
  return blank < 0 ? { date: modified, time: '' } : { date: modified.slice(0, blank), time: modified.slice(blank + 1) };
}

/**
 * The folder to open for the database file: the part before its last separator.
 * A path without a folder part opens the data folder the shell names, and a drive
 * alone ("C:") opens that drive's root.
 */
export function databaseFolder(path: string, dataDir: string | null): string | null {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  if (cut < 0) return dataDir;
  if (cut === 0) return path[0];
  const folder = path.slice(0, cut);
  return /^[A-Za-z]:$/.test(folder) ? `${folder}${path[cut]}` : folder;
}

// ---------------------------------------------------------------------------
// Clean-ups

export type AgeUnit = 'days' | 'weeks' | 'months';
export const AGE_UNITS: readonly { value: AgeUnit; factor: number }[] = [
  { value: 'days', factor: 1 },
  { value: 'weeks', factor: 7 },
  { value: 'months', factor: 30 },
];

export type CleanupId = 'jobs' | 'cache' | 'email';

export const CLEANUPS: readonly {
  id: CleanupId;
  label: string;
  description: string;
  path: string;
  defaultDays: number;
  table: string;
}[] = [
  {
    id: 'jobs',
    label: 'Job applications',
    description: 'Completed, failed, and skipped applications past the threshold.',
    path: '/api/settings/database/cleanup/jobs',
    defaultDays: 180,
    table: 'jobs_to_apply',
  },
  {
    id: 'cache',
    label: 'AI answer cache',
    description: 'Single-use AI answers past the threshold. Frequently used answers are kept.',
    path: '/api/settings/database/cleanup/cache',
    defaultDays: 30,
    table: 'ai_question_cache',
  },
  {
    id: 'email',
    label: 'Email response history',
    description: 'Saved email response drafts past the threshold.',
    path: '/api/settings/database/cleanup/email',
    defaultDays: 180,
    table: 'email_responses',
  },
];

export interface Age {
  /** As typed. */
  amount: string;
  unit: AgeUnit;
}

/** A whole number of at least 1; anything that does not parse counts as 1. */
export function ageAmount(text: string): number {
  const n = Math.round(Number(text.trim()));
  return text.trim() !== '' && Number.isFinite(n) ? Math.max(1, n) : 1;
}

export function ageDays(age: Age): number {
  const factor = AGE_UNITS.find((u) => u.value === age.unit)?.factor ?? 1;
  return Math.max(1, Math.round(ageAmount(age.amount) * factor));
}

export const cleanupQuestion = (label: string, days: number) => ({
  title: `Clean up ${label.toLowerCase()}?`,
  message: `This will permanently delete entries older than ${days} ${wordFor(days, 'day')}. This cannot be undone.`,
  confirmLabel: 'Clean up',
  isDangerous: true,
});

export function cleanupResult(label: string, deleted: number, days: number): { type: 'success' | 'info'; text: string } {
  if (deleted > 0) {
    return { type: 'success', text: `Deleted ${deleted} ${label.toLowerCase()} ${wordFor(deleted, 'entry', 'entries')}.` };
  }
  return { type: 'info', text: `Nothing to clean — no entries older than ${days} ${wordFor(days, 'day')}.` };
}

export const cleanupAllResult = (total: number) =>
  total > 0 ? `Deleted ${total} entries across all categories.` : 'Nothing to clean — all categories already trim.';

// ---------------------------------------------------------------------------
// Browser profiles

export interface ProfileSizes {
  thresholdMb: number;
  targetMb: number;
  sizesMb: Record<string, number>;
}

export function readProfileSizes(answer: unknown): ProfileSizes {
  const a = asObject(answer) ?? {};
  const sizes: Record<string, number> = {};
  for (const [slug, mb] of Object.entries(asObject(a.sizes_mb) ?? {})) if (typeof mb === 'number' && Number.isFinite(mb)) sizes[slug] = mb;
  const positive = (v: unknown, fallback: number) => (typeof v === 'number' && v > 0 ? v : fallback);
  return { thresholdMb: positive(a.threshold_mb, 2000), targetMb: positive(a.target_mb, 1000), sizesMb: sizes };
}

/** The listed boards first, then any other profile the backend measured. */
export function profileRows(boards: readonly string[], sizes: Record<string, number>): string[] {
  return [...boards, ...Object.keys(sizes).filter((slug) => !boards.includes(slug))];
}

export const gigabytes = (mb: number) => `${(mb / 1024).toFixed(1)} GB`;

export function profileSizeText(mb: number): string {
  if (mb <= 0) return '—';
  return mb < 1024 ? `${Math.floor(mb)} MB` : `${(mb / 1024).toFixed(2)} GB`;
}

export const profileStatus = (mb: number, thresholdMb: number) => (mb > thresholdMb ? 'Over threshold' : 'OK');

// ---------------------------------------------------------------------------
// Backups

export interface RestoreReport {
  database?: unknown;
  config?: unknown;
  auth_cookies?: unknown;
  resumes?: unknown;
  browser_profiles?: unknown;
  encryption_key?: unknown;
  api_key?: unknown;
}

const listed = (v: unknown) => (Array.isArray(v) ? v.length : 0);

/** What a restore brought back, in a fixed order; "Restore finished." when it names nothing. */
export function restoreText(report: RestoreReport | null | undefined): string {
  const r = report ?? {};
  const items: string[] = [];
  if (r.database === true) items.push('database');
  if (r.config === true) items.push('settings');
  for (const [list, word] of [
    [r.auth_cookies, 'cookie file'],
    [r.resumes, 'resume'],
    [r.browser_profiles, 'browser profile'],
  ] as const) {
    const n = listed(list);
    if (n > 0) items.push(`${n} ${wordFor(n, word)}`);
  }
  if (r.encryption_key === true) items.push('encryption key');
  if (r.api_key === true) items.push('API key');
  return items.length > 0 ? `Restored ${items.join(', ')}.` : 'Restore finished.';
}

/** The current UTC time with every ":" and "." made "-". */
export const fileStamp = (now: Date) => now.toISOString().replace(/[:.]/g, '-');

/** The plain backup's name: the stamp without its trailing "Z". */
export const plainBackupName = (now: Date) => `corvane-backup-${fileStamp(now).replace(/Z.*$/, '')}.zip`;

export const encryptedBackupName = (now: Date) => `corvane_backup_${fileStamp(now)}.cvn`;

/** The file name a download names in its Content-Disposition header (filename*= first), else null. */
export function fileNameFromDisposition(header: string | null): string | null {
  if (!header) return null;
  const extended = /filename\*\s*=\s*([^']*)'[^']*'([^;]+)/i.exec(header);
  if (extended) {
    try {
      const name = decodeURIComponent(extended[2].trim().replace(/^"|"$/g, ''));
      if (name) return safeFileName(name);
    } catch {
      // A malformed escape: fall back to the plain form.
    }
  }
  const plain = /filename\s*=\s*(?:"((?:[^"\\]|\\.)*)"|([^;]+))/i.exec(header);
  const name = plain ? (plain[1]?.replace(/\\(.)/g, '$1') ?? plain[2].trim()) : '';
  return name ? safeFileName(name) : null;
}

/** A name without folders: whatever follows the last separator. */
const safeFileName = (name: string) => name.split(/[\\/]/).pop() || null;

export const MIN_PASSPHRASE = 8;

/** What is wrong with the passphrase pair, or null. */
export function passphraseProblem(passphrase: string, confirmation: string): string | null {
  if (passphrase !== '' && passphrase.length < MIN_PASSPHRASE) return `Passphrase must be at least ${MIN_PASSPHRASE} characters.`;
  if (confirmation !== '' && confirmation !== passphrase) return 'Passphrases do not match.';
  return null;
}

export const canExportEncrypted = (passphrase: string, confirmation: string) =>
  passphrase.length >= MIN_PASSPHRASE && passphrase === confirmation;

// ---------------------------------------------------------------------------
// Diagnostics

export interface DiagnosticsResult {
  filename: string;
  path: string;
  folder: string;
  fileCount: number;
  sizeBytes: number;
}

export function readDiagnostics(answer: unknown): DiagnosticsResult {
  const a = asObject(answer) ?? {};
  return {
    filename: text(a.filename),
    path: text(a.path),
    folder: text(a.folder),
    fileCount: num(a.file_count),
    sizeBytes: num(a.size_bytes),
  };
}

export const diagnosticsSummary = (d: DiagnosticsResult) =>
  `${d.fileCount} log ${wordFor(d.fileCount, 'file')}, ${(d.sizeBytes / 1048576).toFixed(1)} MB. Passwords, keys and email addresses were removed. Attach it to your message to us.`;

/** Every table, largest first; a count that cannot be counted shows "—". */
export function developerRows(tables: Record<string, number>): { name: string; count: string }[] {
  return Object.entries(tables)
    .sort((a, b) => b[1] - a[1])
    .map(([name, count]) => ({ name, count: count < 0 ? '—' : grouped(count) }));
}
