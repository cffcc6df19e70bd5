// The dashboard's panels and banners: missing information and its retry, the
// browser check, browser capacity and the boards a bot check blocks.
import { HttpError } from '../router.mjs';
import { createMachine, createMissingInfo } from '../data/panels.mjs';

export function register(router, state) {
  state.missingInfo ??= createMissingInfo();
  state.machine ??= createMachine();
  const mi = () => state.missingInfo;

  router.get('/api/jobs/missing-info', ({ query }) => {
    const platform = query.get('platform');
    const items = (mi().items ?? []).filter((i) => i.count > 0 && (!platform || i.platforms.includes(platform)));
    const total = typeof mi().total === 'number' ? mi().total : items.reduce((n, i) => n + i.count, 0);
    return {
      items,
      profile_gaps: platform ? [] : (mi().profile_gaps ?? []),
      total,
      days: Number(query.get('days') ?? 14),
      platform,
    };
  });

  router.post('/api/jobs/missing-info/{key}/retry', ({ params }) => {
    const item = (mi().items ?? []).find((i) => i.key === params.key);
    if (!item) throw new HttpError(404, `Nothing missing for ${params.key}`);
    if (item.retryable === false) throw new HttpError(409, `${item.label} applications cannot be retried`);
    const requeued = item.count;
    item.count = 0;
    return {
      key: item.key,
      requeued,
      message: `Queued ${requeued} application${requeued === 1 ? '' : 's'} to retry on the next run`,
    };
  });

  router.get('/api/system/browser-check', () => state.machine.browserCheck);
  router.get('/api/system/browser-capacity', () => state.machine.capacity);
  router.get('/api/system/proxy-needed', () => ({ platforms: state.machine.proxyNeeded }));
}
