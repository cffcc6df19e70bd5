// Query keys of the jobs domain. The boards themselves live in src/domain/boards.ts.

export const jobKeys = {
  all: ['jobs'] as const,
  list: ['jobs', 'list'] as const,
  stats: ['jobs', 'stats'] as const,
  missingInfo: ['jobs', 'missing-info', 14] as const,
};
