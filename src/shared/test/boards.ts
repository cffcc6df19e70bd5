// Board records and readiness for tests.
import type { BoardRecord, Readiness } from '../domain/boards';

/** Nothing in the way: profile ready, titles everywhere, every session live. */
export const readiness = (over: Partial<Readiness> = {}): Readiness => ({
  profileBlocked: false,
  blockingLabels: [],
  blockingSections: [],
  jobTitlesMissing: new Set(),
  sessionExpired: new Set(),
  ...over,
});

/** An idle, signed-in board named after its slug. */
export const boardRecord = (slug: string, over: Partial<BoardRecord> = {}): BoardRecord => ({
  slug,
  name: slug ? slug[0].toUpperCase() + slug.slice(1) : slug,
  tier: null,
  status: 'inactive',
  authenticated: true,
  dailyLimitReached: false,
  ...over,
});
