// The stand-in's in-memory demo state, shared by every route file. A page
// feature keeps its own part under state.<feature>, made by its data module.
import { createCoreState } from './data/core.mjs';

export const BOARDS = ['indeed', 'dice', 'linkedin', 'glassdoor', 'ziprecruiter', 'wellfound', 'careerbuilder'];

export function createState() {
  const boards = {};
  for (const slug of BOARDS) {
    boards[slug] = {
      status: 'idle',
      cookies_available: slug !== 'wellfound' && slug !== 'careerbuilder',
      authenticated: slug !== 'wellfound' && slug !== 'careerbuilder',
      start_time: null,
      jobs_found: 0,
      jobs_applied: 0,
      jobs_failed: 0,
      jobs_skipped: 0,
      error_message: null,
      daily_limit_reached: false,
      stop_verified: null,
      browsers_remaining: null,
      browser_disconnected: false,
    };
  }
  return { boards, ...createCoreState() };
}
