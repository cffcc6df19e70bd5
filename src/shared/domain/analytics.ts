// Analytics requests: each is cached per path and parameters.

/** The two recurring parameters; each is sent only when it has a value. */
export interface AnalyticsParams {
  days: number | null;
  platform: string | null;
}

export function analyticsUrl(path: string, { days, platform }: AnalyticsParams): string {
  const q = new URLSearchParams();
  if (days !== null) q.set('days', String(days));
  if (platform !== null && platform !== '') q.set('platform', platform);
  const query = q.toString();
  return query ? `${path}?${query}` : path;
}

/** Every cached read of one analytics path, whatever its parameters. */
export const analyticsPathKey = (path: string) => ['analytics', path] as const;

export const analyticsKey = (path: string, { days, platform }: AnalyticsParams) =>
  [...analyticsPathKey(path), days, platform || null] as const;
