// Cache keys of the job-reply inbox, apart from its calls: the jobs-status stream, in the
// main bundle, refreshes the reading status without loading the inbox module.

export const inboxKeys = {
  all: ['settings', 'inbox'] as const,
  settings: ['settings', 'inbox'] as const,
  status: ['settings', 'inbox', 'status'] as const,
  gmail: ['settings', 'inbox', 'gmail'] as const,
};
