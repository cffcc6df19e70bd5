// The job-board health banners: which feed entries show, and their texts.
import { boardDisplayName } from '../shared/domain/boardTable';
import { shortDateTime } from '../shared/domain/dates';
import type { PlatformHealthEntry } from '../shared/domain/polls';

export const healthDismissalKey = (e: PlatformHealthEntry) =>
  `platform-health-dismissed:${e.platform}:${e.status}:${e.updated_at ?? ''}`;

const STATES = { degraded: 'Degraded', paused: 'Paused', unknown: 'Investigating' } as const;
const DEFAULT_TEXT = {
  degraded: 'Some applies may fail on this platform — others are unaffected.',
  paused: 'Applies to this platform are paused while we patch a change.',
  unknown: "We're investigating an issue with this platform.",
} as const;

export interface HealthBanner {
  key: string;
  board: string;
  state: string;
  text: string;
  /** "ETA <time>." or null. */
  eta: string | null;
  tone: 'clay' | 'amber';
}

/** One banner per entry that is not "ok" and was not closed in this session. */
export function healthBanners(
  entries: readonly PlatformHealthEntry[],
  dismissed: (key: string) => boolean,
  hour12: boolean,
): HealthBanner[] {
  const out: HealthBanner[] = [];
  for (const e of entries) {
    if (e.status === 'ok') continue;
    const key = healthDismissalKey(e);
    if (dismissed(key)) continue;
    const message = typeof e.message === 'string' && e.message.trim() ? e.message : null;
    out.push({
      key,
      board: boardDisplayName(e.platform),
      state: STATES[e.status],
      text: message ?? DEFAULT_TEXT[e.status],
      eta: typeof e.eta === 'string' && e.eta ? `ETA ${shortDateTime(e.eta, hour12)}.` : null,
      tone: e.status === 'degraded' ? 'clay' : 'amber',
    });
  }
  return out;
}
