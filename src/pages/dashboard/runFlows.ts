// What the dashboard's run buttons do: one board's action, Start all, Pause all and Resume all.
import { failureText } from '../../shared/api/errorText';
import {
  authPath,
  configPath,
  firstBlockingPath,
  missingLabels,
  startBlock,
  type BoardRecord,
  type BoardStatus,
  type Readiness,
  type RunAction,
} from '../../shared/domain/boards';
import type { ToastType } from '../../shared/toasts/store';
import { countOf } from '../../shared/domain/countText';

export interface FlowDeps {
  readiness: Readiness;
  run: (slug: string, action: RunAction) => Promise<void>;
  acknowledge: (slug: string, name: string) => Promise<boolean>;
  confirmStop: (name: string, status: BoardStatus) => Promise<boolean>;
  toast: (type: ToastType, message: string) => void;
  navigate: (to: string) => void;
  /** Marks the one board that is starting or resuming; null clears the mark. */
  setStarting: (slug: string | null) => void;
}

const SUCCESS: Record<RunAction, (name: string) => string> = {
  start: (name) => `${name} started — applying now.`,
  resume: (name) => `Resumed ${name}.`,
  pause: (name) => `Paused ${name}.`,
  stop: (name) => `Stopped ${name}.`,
};

const failure = (error: unknown) => failureText(error) || 'unknown error';

/** One card's start, resume, pause or stop; a stop asks first. */
export async function boardAction(b: BoardRecord, action: RunAction, deps: FlowDeps): Promise<void> {
  if (action === 'start') {
    const block = startBlock(b.slug, deps.readiness);
    if (block) {
      deps.toast('error', block.message);
      deps.navigate(block.to);
      return;
    }
    deps.setStarting(b.slug);
    deps.toast('info', `Starting ${b.name}…`);
    if (!(await deps.acknowledge(b.slug, b.name))) {
      deps.setStarting(null);
      return;
    }
  }
  if (action === 'stop' && !(await deps.confirmStop(b.name, b.status))) return;
  if (action === 'resume') deps.setStarting(b.slug);
  try {
    await deps.run(b.slug, action);
    deps.toast('success', SUCCESS[action](b.name));
  } catch (error) {
    deps.toast('error', `Couldn't ${action} ${b.name}: ${failure(error)}`);
  } finally {
    if (action === 'start' || action === 'resume') deps.setStarting(null);
  }
}

const HELD = new Set<BoardStatus>(['active', 'paused', 'pausing', 'stopping']);

/**
 * Boards Start all may start afresh: idle or in error, signed in with a live session,
 * with job titles and below their cap. Running, paused, pausing and stopping boards
 * are resumed or waited for, never started again.
 */
export function startAllCandidates(
  boards: readonly BoardRecord[],
  r: Readiness,
  capReached: (slug: string) => boolean,
): BoardRecord[] {
  return boards.filter(
    (b) =>
      !HELD.has(b.status) &&
      b.authenticated &&
      !r.sessionExpired.has(b.slug) &&
      !r.jobTitlesMissing.has(b.slug) &&
      !capReached(b.slug),
  );
}

const isConcurrencyCap = (error: unknown) => /concurrent platforms/i.test(failureText(error));

/** The closing toasts of Start all. */
export function startAllMessages(
  started: readonly string[],
  waiting: readonly string[],
  failed: readonly { name: string; message: string }[],
): { type: ToastType; text: string }[] {
  const out: { type: ToastType; text: string }[] = [];
  if (started.length > 0) {
    out.push({
      type: 'success',
      text:
        waiting.length > 0
          ? `${started.join(', ')} started. ${waiting.join(', ')} will wait — the concurrent-platform cap is full; start them when a slot frees.`
          : `${started.join(', ')} started — applying now.`,
    });
  } else if (waiting.length > 0) {
    out.push({ type: 'error', text: 'Nothing started — the concurrent-platform cap is full. Pause or stop a run first.' });
  }
  for (const f of failed) out.push({ type: 'error', text: `Couldn't start ${f.name}: ${f.message}` });
  return out;
}

export async function startAll(
  boards: readonly BoardRecord[],
  capReached: (slug: string) => boolean,
  deps: FlowDeps,
): Promise<void> {
  const r = deps.readiness;
  if (r.profileBlocked) {
    deps.toast('error', `Finish your profile before applying — missing: ${missingLabels(r)}.`);
    deps.navigate(firstBlockingPath(r));
    return;
  }
  const candidates = startAllCandidates(boards, r, capReached);
  if (candidates.length === 0) {
    const signIn = boards.find(
      (b) => (!b.authenticated || r.sessionExpired.has(b.slug)) && b.status !== 'active' && b.status !== 'error',
    );
    const noTitles = boards.find((b) => r.jobTitlesMissing.has(b.slug));
    if (signIn) deps.navigate(authPath(signIn.slug));
    else if (noTitles) {
      deps.toast('error', 'Add a job title so there’s something to search for.');
      deps.navigate(configPath(noTitles.slug));
    } else deps.toast('info', 'Nothing to start — check sign-ins and caps.');
    return;
  }

  const kept: BoardRecord[] = [];
  for (const b of candidates) if (await deps.acknowledge(b.slug, b.name)) kept.push(b);
  if (kept.length === 0) return;
  deps.toast('info', kept.length === 1 ? `Starting ${kept[0].name}…` : `Starting ${kept.length} platforms…`);

  const started: string[] = [];
  const waiting: string[] = [];
  const failed: { name: string; message: string }[] = [];
  for (const b of kept) {
    if (waiting.length > 0) {
      waiting.push(b.name);
      continue;
    }
    deps.setStarting(b.slug);
    try {
      await deps.run(b.slug, 'start');
      started.push(b.name);
    } catch (error) {
      if (isConcurrencyCap(error)) waiting.push(b.name);
      else failed.push({ name: b.name, message: failure(error) });
    } finally {
      deps.setStarting(null);
    }
  }
  for (const m of startAllMessages(started, waiting, failed)) deps.toast(m.type, m.text);
}

/** The toast of Pause all or Resume all. */
export function allMessage(verb: 'Paused' | 'Resumed', ok: number, failedCount: number): { type: ToastType; text: string } {
  const lower = verb === 'Paused' ? 'pause' : 'resume';
  if (failedCount === 0) return { type: 'success', text: `${verb} ${countOf(ok, 'platform')}.` };
  if (ok === 0) return { type: 'error', text: `Couldn't ${lower} ${countOf(failedCount, 'platform')}.` };
  return { type: 'error', text: `${verb} ${ok}, but ${failedCount} failed.` };
}

/** Pauses every running board, or resumes every paused one, at once. */
export async function allAtOnce(
  boards: readonly BoardRecord[],
  action: 'pause' | 'resume',
  deps: Pick<FlowDeps, 'run' | 'toast'>,
): Promise<void> {
  const targets = boards.filter((b) => b.status === (action === 'pause' ? 'active' : 'paused'));
  if (targets.length === 0) {
    deps.toast('info', action === 'pause' ? 'Nothing running to pause.' : 'Nothing paused to resume.');
    return;
  }
  const results = await Promise.allSettled(targets.map((b) => deps.run(b.slug, action)));
  const ok = results.filter((r) => r.status === 'fulfilled').length;
  const m = allMessage(action === 'pause' ? 'Paused' : 'Resumed', ok, results.length - ok);
  deps.toast(m.type, m.text);
}
