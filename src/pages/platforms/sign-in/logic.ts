// A board's sign-in status and how long ago it was verified.
import { text } from '../../../shared/domain/json';

/** Boards that sign the bot out whenever their browser closes, so their sign-in can be saved. */
export const SAVED_SIGN_IN_BOARDS: ReadonlySet<string> = new Set(['dice']);

export interface SignInStatus {
  status: string;
  needsReauth: boolean | null;
  message: string;
  /** Seconds since the Unix epoch, when known. */
  verifiedAt: number | null;
  signedIn: boolean;
}

export const NOT_SIGNED_IN: SignInStatus = {
  status: '',
  needsReauth: null,
  message: '',
  verifiedAt: null,
  signedIn: false,
};

/** GET /api/auth/health/{slug}: signed in only when `needs_reauth` is exactly false and the health is good. */
export function readSignInStatus(answer: unknown): SignInStatus {
  if (!answer || typeof answer !== 'object') return NOT_SIGNED_IN;
  const a = answer as Record<string, unknown>;
  const status = text(a.status);
  const needsReauth = typeof a.needs_reauth === 'boolean' ? a.needs_reauth : null;
  const verifiedAt = (a.details as { verified_at?: unknown } | null)?.verified_at;
  return {
    status,
    needsReauth,
    message: text(a.message),
    verifiedAt: typeof verifiedAt === 'number' && Number.isFinite(verifiedAt) ? verifiedAt : null,
    signedIn: needsReauth === false && (status === 'healthy' || status === 'warning'),
  };
}

const DAY_SECONDS = 86_400;

/** "today", "yesterday" or "<n> days ago": whole days elapsed since the verification. */
export function signedInWhen(verifiedAt: number, nowSeconds: number): string {
  const days = Math.floor((nowSeconds - verifiedAt) / DAY_SECONDS);
  if (days <= 0) return 'today';
  if (days === 1) return 'yesterday';
  return `${days} days ago`;
}
