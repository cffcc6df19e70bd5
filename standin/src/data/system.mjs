// Demo state of the system page: the database's tables, the entries the
// clean-ups trim, the browser profiles and the all-boards log.

/** Ages in days, spread evenly over 1..maxAge. */
const ages = (count, maxAge, step) => Array.from({ length: count }, (_, i) => 1 + ((i * step) % maxAge));

/** Tables whose counts the clean-ups do not change; a negative count is not countable. */
export const FIXED_TABLES = {
  job_application_qa_library: 42,
  manual_qa_sessions: 3,
  email_response_rules: 4,
  user_profile: 1,
  user_work_experience: 3,
  user_education: 2,
  user_skills: 6,
  user_certifications: 1,
  user_resumes: 2,
  application_preferences: 1,
  schedules: 2,
  platform_configs: 7,
  conversations: 5,
  messages: 38,
  alembic_version: 1,
  sqlite_stat1: -1,
};

/** Each clean-up category, the table it trims. */
export const CLEANUP_TABLES = { jobs: 'jobs_to_apply', cache: 'ai_question_cache', email: 'email_responses' };

function logEntries(now) {
  const at = (minutesAgo) => new Date(now - minutesAgo * 60_000).toISOString();
  return [
    { timestamp: at(95), level: 'info', message: 'Backend started — 7 platforms configured', platform: null },
    { timestamp: at(90), level: 'INFO', message: 'Session restored from saved cookies', platform: 'linkedin' },
    { timestamp: at(74), level: 'info', message: 'Found 18 new jobs matching "Platform Engineer"', platform: 'linkedin' },
    { timestamp: at(71), level: 'warning', message: 'Slow page load (8.2 s) — backing off for 30 s', platform: 'indeed' },
    { timestamp: at(66), level: 'info', message: 'Applied: Senior Platform Engineer at Northwind Labs', platform: 'linkedin' },
    { timestamp: at(52), level: 'Error', message: 'CAPTCHA challenge not solved after 3 attempts', platform: 'glassdoor' },
    { timestamp: at(40), level: 'info', message: 'Skipped: staffing agency matched a never-apply rule', platform: 'dice' },
    { timestamp: at(12), level: 'warn', message: 'Browser profile is 2.4 GB — trimming after this job', platform: 'indeed' },
  ];
}

export function createSystem(now = Date.now()) {
  return {
    // The database file's path; null: corvane.db in the data folder.
    path: null,
    entries: { jobs: ages(240, 400, 37), cache: ages(120, 90, 11), email: ages(16, 300, 29) },
    fixedTables: { ...FIXED_TABLES },
    modified: new Date(now - 40 * 60_000),
    profiles: {
      threshold_mb: 2000,
      target_mb: 1000,
      sizes_mb: { indeed: 2431.4, linkedin: 1630.2, glassdoor: 2000, dice: 0, ziprecruiter: 512.7, 'chrome-shared': 845.3 },
    },
    logs: logEntries(now),
  };
}
