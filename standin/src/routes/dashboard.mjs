// The dashboard's own reads: the daily series and the expired sign-ins.
import { localDate } from '../data/boards.mjs';
import { HttpError } from '../router.mjs';

export function register(router, state) {
  router.get('/api/analytics/daily', ({ query }) => {
    const days = Number(query.get('days') ?? 14);
    if (!Number.isInteger(days) || days < 1 || days > 366) throw new HttpError(422, 'days must be a whole number from 1 to 366');
    const daily_stats = [];
    for (let i = days - 1; i >= 0; i--) {
      const date = localDate(i);
      daily_stats.push({ date, jobs_applied: state.daily[date] ?? 0 });
    }
    return { daily_stats };
  });

  router.get('/api/system/signin-needed', () => ({ platforms: [...state.signinNeeded] }));
}
