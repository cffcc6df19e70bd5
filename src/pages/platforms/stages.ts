// The board list page: each board's stage, its row and the actions it offers.
import {
  cardState,
  deriveCard,
  isSignedIn,
  limitsOf,
  stateNeedsReadiness,
  type BoardRecord,
  type BoardStatus,
  type CardState,
  type CardView,
  type LimitsRecord,
  type Readiness,
} from '../../shared/domain/boards';
import { boardKept, boardUnknowns, boardUnread, type ReadinessState } from '../../shared/domain/readiness';
import { groupJudged, judge, type Judged } from '../../shared/query/judge';
import type { Kept, Waiting } from '../../shared/query/facts';
import type { ReadView } from '../../shared/query/reads';

export type Stage = 'sign-in' | 'ready' | 'running' | 'paused' | 'capped' | 'error';

export const STAGE_ORDER: readonly Stage[] = ['sign-in', 'ready', 'running', 'paused', 'capped', 'error'];

export const STAGE_TEXT: Readonly<Record<Stage, { heading: string; rowLabel: string; hint: string }>> = {
  'sign-in': {
    heading: 'Need sign-in',
    rowLabel: 'Sign in to start',
    hint: 'Sign in once so the bot can apply on your behalf.',
  },
  ready: { heading: 'Ready to run', rowLabel: 'Ready', hint: "Signed in and idle. Press Start when you're ready." },
  running: { heading: 'Running now', rowLabel: 'Running', hint: 'The bot is applying right now.' },
  paused: { heading: 'Paused', rowLabel: 'Paused', hint: 'Temporarily stopped. Resume when you want it to keep going.' },
  capped: {
    heading: 'Cap reached',
    rowLabel: 'Cap reached',
    hint: "Today's cap is used up: these start again after midnight, or raise the cap to keep going today.",
  },
  error: {
    heading: 'Have errors',
    rowLabel: 'Error',
    hint: 'This platform hit a snag and stopped before finishing. Nothing else is affected. Press Try again, or open Logs to see what happened.',
  },
};

export type RowAction =
  | 'sign-in'
  | 'finish-profile'
  | 'start'
  | 'try-again'
  | 'raise-cap'
  | 'pause'
  | 'resume'
  | 'stop'
  | 'force-stop';

export interface BoardRow {
  stage: Stage;
  label: string;
  actions: RowAction[];
}

// A board that is still pausing waits with the paused ones, one that is still
// stopping with the running ones; neither is offered a start.
const IN_FLIGHT: Partial<Record<BoardStatus, { stage: Stage; label: string; actions: RowAction[] }>> = {
  pausing: { stage: 'paused', label: 'Pausing…', actions: ['stop'] },
  stopping: { stage: 'running', label: 'Stopping…', actions: ['force-stop'] },
};

// The dashboard's card decides the stage, so both pages gate a board alike: an
// expired session asks for a sign-in here too, and a reached cap takes the place
// of a start.
const STAGE_OF: Record<Exclude<CardState, 'pausing' | 'stopping'>, Stage> = {
  'sign-in': 'sign-in',
  ready: 'ready',
  setup: 'ready',
  running: 'running',
  paused: 'paused',
  error: 'error',
};

/** The row of a board whose card (`deriveCard`) is `card`. */
export function boardRow(b: BoardRecord, card: CardView, profileReady: boolean): BoardRow {
  const inFlight = IN_FLIGHT[b.status];
  if (inFlight) return inFlight;
  const { state } = card;
  let stage = state === 'pausing' || state === 'stopping' ? 'running' : STAGE_OF[state];
  if (card.capReached && (stage === 'ready' || stage === 'error')) stage = 'capped';
  const actions: Record<Stage, RowAction[]> = {
    'sign-in': [profileReady ? 'sign-in' : 'finish-profile'],
    ready: ['start'],
    running: ['pause', 'stop'],
    paused: ['resume', 'stop'],
    capped: ['raise-cap'],
    error: ['try-again'],
  };
  return { stage, label: STAGE_TEXT[stage].rowLabel, actions: actions[stage] };
}

/** What the board list stands on beyond the boards: the list's own read, readiness as read so far, its reads, each board's limits read. */
export interface BoardFacts {
  list: ReadView<unknown>;
  readiness: Readiness;
  reads: ReadinessState['reads'];
  limits: ReadonlyMap<string, ReadView<LimitsRecord>>;
}

export interface BoardCard {
  board: BoardRecord;
  card: CardView;
  /** Its stage: unread while a read that could change it has not answered. */
  stage: Judged<Stage>;
  /** What the actions chosen from its state and cap wait on; null for a board whose stage does not stand on them. */
  unread: Waiting | null;
  /** What its state and cap stand on that was kept after a failed re-read: they may be out of date. */
  kept: Kept | null;
}

/** Each board with its card, its stage as far as it was read, and what its actions wait on. */
export function boardCards(boards: readonly BoardRecord[], { list, readiness, reads, limits }: BoardFacts): BoardCard[] {
  return boards.map((board) => {
    const read = limits.get(board.slug);
    const inputs = { readiness, limits: limitsOf(read) };
    return {
      board,
      card: deriveCard(board, inputs),
      stage: judge(inputs, boardUnknowns(board, reads, read), (w) => boardRow(board, deriveCard(board, w), true).stage),
      // Only an idle or failed board's actions stand on readiness and the cap; a running one's do not.
      unread: stateNeedsReadiness(board) ? boardUnread(board, reads, read) : null,
      kept: boardKept(board, list, reads, read),
    };
  });
}

/**
 * Boards grouped by stage in the page's order, empty groups left out; a board whose
 * stage is unread stands apart, and a group it could still join counts with "…".
 */
export const groupByStage = <C extends Pick<BoardCard, 'stage'>>(cards: readonly C[]) =>
  groupJudged(cards, (c) => c.stage, STAGE_ORDER);

/** What the summary line counts of a board: signed in, and asking for a sign-in. */
export const summaryCounts = (b: BoardRecord, r: Readiness) => `${isSignedIn(b, r)} ${cardState(b, r) === 'sign-in'}`;

export function summaryLine(boards: readonly BoardRecord[], r: Readiness): string {
  const signedIn = boards.filter((b) => isSignedIn(b, r)).length;
  const running = boards.filter((b) => b.status === 'active').length;
  const needSetup = boards.filter((b) => cardState(b, r) === 'sign-in').length;
  const line = `${boards.length} platforms · ${signedIn} signed in · ${running} running now`;
  return needSetup > 0 ? `${line} · ${needSetup} need setup` : line;
}
