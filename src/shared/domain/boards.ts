// The job boards every page shares: the board table and tiers, the board list
// with its status mapping, the four run actions, the card state of one board
// and the first-start risk acknowledgement.
import { queryOptions, useQueries, useQuery, useQueryClient, type QueryClient, type UseQueryResult } from '@tanstack/react-query';
import { useCallback, useMemo } from 'react';
import { create } from 'zustand';
import { apiClient, START_JOB_TIMEOUT_MS } from '../api/client';
import { failureText } from '../api/errorText';
import { confirmService, type ConfirmRequest } from '../confirm/store';
import {
  BOARD_TABLE,
  boardDisplayName,
  boardKeys,
  mapBoardStatus,
  type BoardRecord,
  type BoardStatus,
  type BoardTier,
} from './boardTable';
import { backgroundTabPath, type BlockingEntry } from './profile';
import { bool, num, text } from './json';
import { dataOf, viewOf, type ReadView } from '../query/reads';

export * from './boardTable';

export interface TierInfo {
  label: string;
  /** The palette tone of the badge. */
  tone: 'sage' | 'sky' | 'clay';
  description: string;
}

export const TIERS: Readonly<Record<BoardTier, TierInfo>> = {
  'first-class': {
    label: 'First-class',
    tone: 'sage',
    description: 'Automated checks twice a day; patches within 24–48h.',
  },
  'best-effort': {
    label: 'Best-effort',
    tone: 'sky',
    description: 'Daily checks. If something breaks, fixed within ~1 week.',
  },
  experimental: {
    label: 'Experimental',
    tone: 'clay',
    description: 'Anti-bot measures we can’t reliably bypass — may break without notice.',
  },
};

export type ExperienceLevel = 'entry' | 'mid' | 'senior' | 'manager' | 'executive';

/** Experience levels in their fixed order. */
export const EXPERIENCE_LEVELS: readonly { value: ExperienceLevel; label: string }[] = [
  { value: 'entry', label: 'Entry' },
  { value: 'mid', label: 'Mid' },
  { value: 'senior', label: 'Senior' },
  { value: 'manager', label: 'Manager' },
  { value: 'executive', label: 'Director / Executive' },
];

/** One record per board of the table, from GET /api/jobs/status (anything unreadable counts as idle). */
export function toBoardRecords(answer: unknown): BoardRecord[] {
  const all = answer && typeof answer === 'object' ? (answer as Record<string, unknown>) : {};
  return BOARD_TABLE.map(({ slug, name, tier }) => {
    const raw = all[slug];
    const s = raw && typeof raw === 'object' ? (raw as Record<string, unknown>) : {};
    const authenticated = bool(s.cookies_available, null) ?? bool(s.authenticated, null) ?? false;
    return {
      slug,
      name,
      tier,
      status: mapBoardStatus(s.status),
      authenticated,
      lastRun: text(s.start_time, null),
      jobsFound: num(s.jobs_found, null),
      applicationsSubmitted: num(s.jobs_applied, null),
      dailyLimitReached: s.daily_limit_reached === true,
      stopVerified: bool(s.stop_verified, null),
      browsersRemaining: num(s.browsers_remaining, null),
      errorMessage: text(s.error_message, null),
    };
  });
}

/** The board list; a failed read fails, so that the pages can say so and offer to read again. */
export async function fetchBoardList(signal?: AbortSignal): Promise<BoardRecord[]> {
  return toBoardRecords(await apiClient.get('/api/jobs/status', { signal }));
}

/** The board list query; the jobs-status stream patches it, run actions refresh it. */
export function useBoardList(enabled = true) {
  return useQuery({ queryKey: boardKeys.list, queryFn: ({ signal }) => fetchBoardList(signal), enabled });
}

// ---------------------------------------------------------------------------
// Limits

export interface LimitsRecord {
  default: number | null;
  override: number | null;
  effective: number | null;
  applied_today: number;
  risk_tip: string;
  risk_warning_acknowledged: boolean;
}

export function toLimits(answer: unknown): LimitsRecord {
  const a = answer && typeof answer === 'object' ? (answer as Record<string, unknown>) : {};
  return {
    default: num(a.default, null),
    override: num(a.override, null),
    effective: num(a.effective, null),
    applied_today: num(a.applied_today, null) ?? 0,
    risk_tip: text(a.risk_tip),
    risk_warning_acknowledged: a.risk_warning_acknowledged === true,
  };
}

const boardPath = (slug: string) => encodeURIComponent(slug);

export async function fetchLimits(slug: string, signal?: AbortSignal): Promise<LimitsRecord> {
  return toLimits(await apiClient.get(`/api/platforms/${boardPath(slug)}/limits`, { signal }));
}

const limitsQuery = (slug: string) =>
  queryOptions({ queryKey: boardKeys.limits(slug), queryFn: ({ signal }) => fetchLimits(slug, signal) });

export function useBoardLimits(slug: string, enabled = true) {
  return useQuery({ ...limitsQuery(slug), enabled });
}

const combineLimits = (results: UseQueryResult<LimitsRecord>[]) => results.map((r) => viewOf(r));

/** Every board's limits read by slug: a card's cap and today's count wait for it. */
export function useLimitsBySlug(): ReadonlyMap<string, ReadView<LimitsRecord>> {
  const limits = useQueries({ queries: BOARD_TABLE.map(({ slug }) => limitsQuery(slug)), combine: combineLimits });
  return useMemo(() => new Map(BOARD_TABLE.map(({ slug }, i) => [slug, limits[i]])), [limits]);
}

/** A board's limits record once read (kept after a failed re-read too), else none. */
export const limitsOf = (view: ReadView<LimitsRecord> | undefined): LimitsRecord | null =>
  (view && dataOf(view)) ?? null;

// ---------------------------------------------------------------------------
// Run actions

export type RunAction = 'start' | 'pause' | 'resume' | 'stop';

const ACTION_SUFFIX: Record<RunAction, string> = { start: '', pause: '/pause', resume: '/resume', stop: '/stop' };

/** The run action each board is waiting on, by slug; it outlives the page that sent it. */
const usePendingRunStore = create<{ pending: Readonly<Record<string, RunAction>> }>()(() => ({ pending: {} }));

function setPending(slug: string, action: RunAction | null) {
  const { [slug]: _, ...rest } = usePendingRunStore.getState().pending;
  usePendingRunStore.setState({ pending: action ? { ...rest, [slug]: action } : rest });
}

/** The run actions still waiting for the backend, by slug: every page that shows a board shows them. */
export const usePendingRuns = (): Readonly<Record<string, RunAction>> => usePendingRunStore((s) => s.pending);

/**
 * Sends one run action and, after success, refreshes every "platforms" query.
 * A failed start without a text fails with "Failed to start platform".
 */
export async function runBoardAction(queryClient: QueryClient, slug: string, action: RunAction): Promise<void> {
  const path = `/api/jobs/${boardPath(slug)}${ACTION_SUFFIX[action]}`;
  setPending(slug, action);
  try {
    await apiClient.post(path, {}, action === 'start' ? { timeoutMs: START_JOB_TIMEOUT_MS } : {});
  } catch (error) {
    if (action === 'start' && !failureText(error)) throw new Error('Failed to start platform');
    throw error;
  } finally {
    setPending(slug, null);
  }
  void queryClient.invalidateQueries({ queryKey: boardKeys.all });
}

/** `runBoardAction` bound to the page's query cache. */
export function useRunBoardAction(): (slug: string, action: RunAction) => Promise<void> {
  const queryClient = useQueryClient();
  return useCallback((slug, action) => runBoardAction(queryClient, slug, action), [queryClient]);
}

/** The question before a stop, naming the state the board is really in; a stop while stopping forces it. */
export function stopConfirmation(name: string, status: BoardStatus): ConfirmRequest {
  if (status === 'stopping') {
    return {
      title: `Force stop ${name}?`,
      message: `${name} is still stopping. Forcing it closes the browser now — any in-progress application is abandoned.`,
      confirmLabel: 'Force stop',
      cancelLabel: 'Keep waiting',
      isDangerous: true,
    };
  }
  const state = status === 'paused' ? 'paused' : status === 'pausing' ? 'pausing' : 'running';
  return {
    title: `Stop ${name}?`,
    message: `${name} is ${state}. Stopping ends the current session — any in-progress application is abandoned.`,
    confirmLabel: 'Stop',
    cancelLabel: status === 'paused' ? 'Keep paused' : 'Keep running',
    isDangerous: true,
  };
}

/** Asks before stopping a board; true when the user confirmed. */
export const confirmStop = (name: string, status: BoardStatus): Promise<boolean> =>
  confirmService.show(stopConfirmation(name, status));

// ---------------------------------------------------------------------------
// Readiness and card state

/** What the user still lacks before boards can run; built from the profile report and two polls. */
export interface Readiness {
  /** False while the profile report loads; afterwards true unless it says ready. */
  profileBlocked: boolean;
  /** The report's `blocking_labels`. */
  blockingLabels: string[];
  /** Each blocking section with its label and the Background tab that fixes it. */
  blockingSections: BlockingEntry[];
  /** Boards whose job-title readiness is exactly false. */
  jobTitlesMissing: ReadonlySet<string>;
  /** Boards whose saved session expired. */
  sessionExpired: ReadonlySet<string>;
}

/** Boards whose job-title readiness is exactly false. */
export function jobTitlesMissingFrom(answer: unknown): Set<string> {
  const ready = (answer as { ready?: unknown } | null)?.ready;
  if (!ready || typeof ready !== 'object') return new Set();
  return new Set(Object.entries(ready).filter(([, v]) => v === false).map(([slug]) => slug));
}

/** Boards whose saved session expired, from GET /api/system/signin-needed. */
export function sessionExpiredFrom(answer: unknown): Set<string> {
  const list = (answer as { platforms?: unknown } | null)?.platforms;
  return new Set(Array.isArray(list) ? list.filter((s): s is string => typeof s === 'string') : []);
}

/** Which boards lack job titles. */
export function useJobTitleReadiness() {
  return useQuery({
    queryKey: boardKeys.jobTitleReadiness,
    queryFn: async ({ signal }) => jobTitlesMissingFrom(await apiClient.get('/api/jobs/job-title-readiness', { signal })),
  });
}

/** Where "Finish setup" leads: the first blocking section's tab. */
export function firstBlockingPath(r: Readiness): string {
  return backgroundTabPath(r.blockingSections[0]?.tab ?? 'profile');
}

export const missingLabels = (r: Readiness): string => r.blockingLabels.join(', ') || 'a few details';

export const configPath = (slug: string) => `/platforms/${boardPath(slug)}/config`;
export const authPath = (slug: string) => `/platforms/${boardPath(slug)}/auth`;
export const logsPath = (slug: string) => `/platforms/${boardPath(slug)}/logs`;

/** Why a start may not go ahead, with the error text and the page that fixes it; null when it may. */
export function startBlock(slug: string, r: Readiness): { message: string; to: string } | null {
  if (r.profileBlocked) {
    return { message: `Finish your profile first — missing: ${missingLabels(r)}`, to: firstBlockingPath(r) };
  }
  if (r.jobTitlesMissing.has(slug)) {
    return {
      message: `${boardDisplayName(slug)} has no job title to search for yet — add one to start.`,
      to: configPath(slug),
    };
  }
  return null;
}

export type CardState = 'running' | 'paused' | 'pausing' | 'stopping' | 'ready' | 'setup' | 'sign-in' | 'error';

export const CARD_TEXT: Readonly<Record<CardState, { label: string; hint: string }>> = {
  running: { label: 'Running', hint: 'The bot is applying right now.' },
  paused: { label: 'Paused', hint: 'Temporarily stopped. Resume when you want it to keep going.' },
  pausing: {
    label: 'Pausing…',
    hint: 'Finishing the current step. It pauses as soon as it reaches a safe point — it will not start another application.',
  },
  stopping: {
    label: 'Stopping…',
    hint: 'Closing the browser. Press Stop again to force it if it is taking too long.',
  },
  ready: { label: 'Ready', hint: 'Signed in and idle. Press Start when you’re ready.' },
  setup: { label: 'Finish setup', hint: 'Add your job title, résumé and eligibility answers before this can run.' },
  'sign-in': { label: 'Needs sign-in', hint: 'Sign in once so the bot can apply on your behalf.' },
  error: {
    label: 'Error',
    hint: 'This platform hit a snag and stopped before finishing. Nothing else is affected. Press Try again, or open Logs to see what happened.',
  },
};

const SIGNED_OUT = { label: 'Signed out', hint: 'Your saved session expired — sign in again to keep applying.' };

export interface CardView {
  state: CardState;
  /** A sign-in state caused by an expired session. */
  signedOut: boolean;
  /** The configure emphasis applies (ready or setup, session not expired). */
  emphasised: boolean;
  label: string;
  hint: string;
  count: number;
  cap: number | null;
  capReached: boolean;
  statusLine: string;
  /** 0 to 100. */
  barPercent: number;
}

export interface CardInputs {
  readiness: Readiness;
  /** The board's limits record, or none while it loads or when it failed. */
  limits?: LimitsRecord | null;
  /** The dashboard was opened to configure this board. */
  emphasis?: boolean;
}

function baseState(b: BoardRecord, r: Readiness): CardState {
  switch (b.status) {
    case 'error':
      return 'error';
    case 'active':
      return 'running';
    case 'stopping':
    case 'pausing':
    case 'paused':
      return b.status;
    default:
      if (!b.authenticated) return 'sign-in';
      return r.profileBlocked || r.jobTitlesMissing.has(b.slug) ? 'setup' : 'ready';
  }
}

/** Signed in with a session the backend still accepts. */
export const isSignedIn = (b: BoardRecord, r: Pick<Readiness, 'sessionExpired'>): boolean => b.authenticated && !r.sessionExpired.has(b.slug);

/** A board whose expired session sends its card (idle or in error) back to sign-in. */
const isSignedOut = (b: BoardRecord, r: Readiness, base: CardState): boolean =>
  r.sessionExpired.has(b.slug) && (base === 'ready' || base === 'setup' || base === 'error');

/** The card state of one board: every page that shows a board's state or gates its actions asks this. */
export function cardState(b: BoardRecord, r: Readiness): CardState {
  const base = baseState(b, r);
  return isSignedOut(b, r, base) ? 'sign-in' : base;
}

/**
 * Whether a board's card state stands on the readiness reads (profile report,
 * expired sessions, job titles): an idle signed-in board, or one in error.
 */
export const stateNeedsReadiness = (b: BoardRecord): boolean => b.status === 'error' || (b.status === 'inactive' && b.authenticated);

/** The state, texts, counts and bar of one board's card. */
export function deriveCard(b: BoardRecord, { readiness, limits, emphasis = false }: CardInputs): CardView {
  const signedOut = isSignedOut(b, readiness, baseState(b, readiness));
  const state = cardState(b, readiness);
  const expired = readiness.sessionExpired.has(b.slug);

  let { label, hint } = signedOut ? SIGNED_OUT : CARD_TEXT[state];
  const emphasised = emphasis && !expired && (state === 'ready' || state === 'setup');
  if (emphasised) {
    if (state === 'ready') label = 'Signed in';
    if (readiness.jobTitlesMissing.has(b.slug)) hint = 'Add a job title so this platform has something to search for.';
    else if (state === 'ready') hint = 'Signed in. Worth a look at your job titles before the first run.';
  }

  const count = Math.max(b.applicationsSubmitted ?? 0, limits?.applied_today ?? 0);
  const cap = limits?.effective != null && limits.effective > 0 ? limits.effective : null;
  const capReached =
    state !== 'running' &&
    state !== 'sign-in' &&
    state !== 'setup' &&
    ((cap !== null && count >= cap) || b.dailyLimitReached);

  // The line and the bar tell one count: a reached cap is a full day, whatever today's count
  // read (the backend's flag can come before the limits record catches up with the run).
  const shown = capReached && cap !== null ? cap : count;
  let statusLine: string;
  if (capReached) {
    // Without the limits record only the backend's flag tells the cap is reached.
    statusLine = cap !== null ? `Cap reached · ${shown} of ${cap} · resets at midnight` : 'Cap reached · resets at midnight';
  } else if (count > 0 || state === 'running') {
    statusLine = cap !== null ? `${label} · ${shown} of ${cap} today` : `${label} · ${shown} today`;
  } else {
    statusLine = label;
  }

  return {
    state,
    signedOut,
    emphasised,
    label,
    hint,
    count,
    cap,
    capReached,
    statusLine,
    barPercent: cap !== null ? Math.min(100, (shown / cap) * 100) : 0,
  };
}

// ---------------------------------------------------------------------------
// First-start risk acknowledgement

/** The risk dialog's message; paragraphs are separated by blank lines. */
export function riskMessage(limits: LimitsRecord): string {
  const cap = limits.effective ?? limits.default;
  const tips = [
    "• Don't run multiple platforms at the exact same time",
    '• Keep speed setting on Slow or Medium for the first week',
    ...(limits.risk_tip.trim() ? [`• ${limits.risk_tip.trim()}`] : []),
  ];
  return [
    'Job platforms watch for unusual activity. Day-one caution helps a lot.',
    'When you press Enable, Corvane opens a browser and submits real applications for you — automatically, without stopping on each one.',
    'Want to check each application before it is sent? Turn on Review mode in Settings → Applying first, then come back and start.',
    cap !== null
      ? `We've set a conservative starting cap of ${cap} applications per day. After a few smooth days, you can raise it from this platform's settings page.`
      : "We've set a conservative starting cap on applications per day. After a few smooth days, you can raise it from this platform's settings page.",
    ['Tips that help you stay under the radar:', ...tips].join('\n'),
    'Continue?',
  ].join('\n\n');
}

/**
 * Run before every start: asks once per board, remembered by the backend.
 * True when the start may go ahead; a failed call never blocks a start.
 */
export async function acknowledgeRisk(slug: string, name: string, queryClient?: QueryClient): Promise<boolean> {
  let limits: LimitsRecord;
  try {
    limits = await fetchLimits(slug);
  } catch {
    return true;
  }
  if (limits.risk_warning_acknowledged) return true;
  const ok = await confirmService.show({
    title: `Before you enable ${name}`,
    message: riskMessage(limits),
    confirmLabel: `Enable ${name}`,
    cancelLabel: 'Cancel',
  });
  if (!ok) return false;
  try {
    await apiClient.post(`/api/platforms/${boardPath(slug)}/risk-acknowledged`, {});
    void queryClient?.invalidateQueries({ queryKey: boardKeys.limits(slug) });
  } catch {
    // The start goes ahead; the backend asks again next time.
  }
  return true;
}
