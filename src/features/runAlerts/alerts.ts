// Run alerts: problems that stop runs, as GET /api/system/run-alerts reports
// them. Each new one becomes one desktop notification; each shows a banner
// until the user dismisses it for the session.
import { boardDisplayName } from '../../shared/domain/boards';
import { readStorage, writeStorage } from '../../shared/stores/storage';
import { text } from '../../shared/domain/json';

export interface RunAlert {
  id: string;
  reason: string;
  platforms: string[];
  message: string;
}

const PROXY_REASONS = new Set(['proxy_out_of_credits', 'proxy_auth_failed']);

export const isProxyAlert = (alert: RunAlert): boolean => PROXY_REASONS.has(alert.reason);

/** The alerts of an answer; entries without a text id are left out. */
export function toRunAlerts(answer: unknown): RunAlert[] {
  const list = (answer as { alerts?: unknown } | null)?.alerts;
  if (!Array.isArray(list)) return [];
  return list.flatMap((raw): RunAlert[] => {
    if (!raw || typeof raw !== 'object') return [];
    const a = raw as Record<string, unknown>;
    if (typeof a.id !== 'string' || a.id === '') return [];
    return [
      {
        id: a.id,
        reason: text(a.reason),
        platforms: Array.isArray(a.platforms) ? a.platforms.filter((p): p is string => typeof p === 'string') : [],
        message: text(a.message),
      },
    ];
  });
}

export function alertHeadline(alert: RunAlert): string {
  if (alert.reason === 'proxy_out_of_credits') return 'Your proxy is out of paid data';
  if (alert.reason === 'proxy_auth_failed') return 'Your proxy refused its login';
  const first = alert.platforms[0];
  return first ? `${boardDisplayName(first)} is blocking the bot` : 'A site is blocking the bot';
}

/** " (Dice, Indeed)" after a proxy alert's headline when it names boards. */
export function alertBoards(alert: RunAlert): string {
  if (!isProxyAlert(alert) || alert.platforms.length === 0) return '';
  return ` (${alert.platforms.map(boardDisplayName).join(', ')})`;
}

export const NOTIFIED_KEY = 'corvane.run-alerts.notified';
export const NOTIFIED_LIMIT = 50;

/** The ids already notified; anything unreadable counts as none. */
export function readNotified(): string[] {
  const stored = readStorage(NOTIFIED_KEY);
  if (stored === null) return [];
  try {
    const list: unknown = JSON.parse(stored);
    return Array.isArray(list) ? list.filter((id): id is string => typeof id === 'string') : [];
  } catch {
    return [];
  }
}

/**
 * The alerts not notified before. Their ids are recorded first (the last 50
 * kept), so an alert is notified at most once even when notifying fails.
 */
export function takeNewAlerts(alerts: RunAlert[]): RunAlert[] {
  if (alerts.length === 0) return [];
  const notified = readNotified();
  const known = new Set(notified);
  const fresh: RunAlert[] = [];
  for (const alert of alerts) {
    if (known.has(alert.id)) continue;
    known.add(alert.id);
    fresh.push(alert);
  }
  if (fresh.length === 0) return [];
  writeStorage(NOTIFIED_KEY, JSON.stringify([...notified, ...fresh.map((a) => a.id)].slice(-NOTIFIED_LIMIT)));
  return fresh;
}

export const dismissalKey = (id: string): string => `run-alert-dismissed:${id}`;

// Dismissals also held here, for when session storage cannot be used.
const dismissedHere = new Set<string>();

export function isDismissed(id: string): boolean {
  if (dismissedHere.has(id)) return true;
  try {
    return window.sessionStorage.getItem(dismissalKey(id)) === '1';
  } catch {
    return false;
  }
}

export function dismissForSession(id: string): void {
  dismissedHere.add(id);
  try {
    window.sessionStorage.setItem(dismissalKey(id), '1');
  } catch {
    // Held in memory only.
  }
}
