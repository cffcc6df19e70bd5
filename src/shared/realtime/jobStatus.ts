// The jobs-status stream: end-of-run toasts, board-list patches and job updates.
import type { QueryClient } from '@tanstack/react-query';
import { useQueryClient } from '@tanstack/react-query';
import { useMemo } from 'react';
import { apiClient } from '../api/client';
import { boardDisplayName, boardKeys, mapBoardStatus, type BoardRecord } from '../domain/boardTable';
import { analyticsPathKey } from '../domain/analytics';
import { DAILY_PATH } from '../domain/dailySeries';
import { inboxKeys } from '../domain/inboxKeys';
import { jobKeys, updateApplication, type ApplicationRecord } from '../domain/jobs';
import { asObject } from '../domain/json';
import { patchQueryData, rereadFailedQueries } from '../query/client';
import { addToast, type ToastType } from '../toasts/store';
import { useBackendSocket, type SocketStatus } from './socket';

export const JOBS_STATUS_PATH = '/ws/jobs/status';

const RUNNING_STATES = new Set(['starting', 'running', 'paused', 'pausing', 'stopping']);
const ENDED_STATES = new Set(['completed', 'failed']);

interface BoardRunStatus {
  status?: string;
  jobs_found?: number;
  jobs_applied?: number;
  jobs_failed?: number;
  jobs_skipped?: number;
  start_time?: string | null;
  error_message?: string | null;
  daily_limit_reached?: boolean;
}

const count = (n: unknown): number => (typeof n === 'number' && Number.isFinite(n) ? n : 0);

/** The end-of-run toast text before any missing-information sentence. */
export function runEndedMessage(slug: string, run: BoardRunStatus): { type: ToastType; text: string } {
  const name = boardDisplayName(slug);
  if (run.status === 'failed') {
    return {
      type: 'error',
      text: run.error_message ? `${name} stopped with an error: ${run.error_message}.` : `${name} stopped with an error.`,
    };
  }
  const applied = count(run.jobs_applied);
  const failed = count(run.jobs_failed);
  const queued = Math.max(0, count(run.jobs_found) - applied - failed - count(run.jobs_skipped));
  const queuedText = queued > 0 ? `, ${queued} still queued` : '';
  return { type: 'success', text: `${name} finished — ${applied} applied, ${failed} failed${queuedText}.` };
}

async function missingInfoTotal(slug: string, since: string): Promise<number> {
  try {
    const q = new URLSearchParams({ days: '7', platform: slug, since });
    const answer = await apiClient.get<{ total?: unknown }>(`/api/jobs/missing-info?${q}`);
    return count(answer?.total);
  } catch {
    return 0;
  }
}

type RunEndToast = { type: ToastType; text: string };

/** The end-of-run toast; it waits for the missing-information count when failures may be due to it. */
function runEndToast(slug: string, run: BoardRunStatus): RunEndToast | Promise<RunEndToast> {
  const toast = runEndedMessage(slug, run);
  if (!(count(run.jobs_failed) > 0 && run.start_time)) return toast;
  return missingInfoTotal(slug, run.start_time).then((total) =>
    total > 0
      ? {
          type: toast.type === 'success' ? 'warning' : toast.type,
          text: `${toast.text} ${total} failed for missing info — see what's missing on the Dashboard.`,
        }
      : toast,
  );
}

function patchBoards(queryClient: QueryClient, jobs: Record<string, BoardRunStatus>): void {
  patchQueryData<BoardRecord[]>(queryClient, boardKeys.list, (boards) => {
    if (!Array.isArray(boards)) return boards;
    return boards.map((b) => {
      const run = jobs[b.slug];
      if (!run || typeof run !== 'object') return b;
      return {
        ...b,
        status: mapBoardStatus(run.status),
        applicationsSubmitted: run.jobs_applied ?? b.applicationsSubmitted,
        jobsFound: run.jobs_found ?? b.jobsFound,
        dailyLimitReached: run.daily_limit_reached ?? b.dailyLimitReached,
        errorMessage: run.error_message ?? null,
      };
    });
  });
}

function applyJobUpdate(queryClient: QueryClient, id: string, job: Record<string, unknown>): void {
  const list = queryClient.getQueryData<ApplicationRecord[]>(jobKeys.list);
  const held = Array.isArray(list) && list.some((j) => j.id === id);
  if (!held) {
    void queryClient.invalidateQueries({ queryKey: jobKeys.list, exact: true });
    return;
  }
  patchQueryData<ApplicationRecord[]>(queryClient, jobKeys.list, (jobs) =>
    jobs?.map((j) => (j.id === id ? updateApplication(j, job) : j)),
  );
}

/**
 * Builds the reader of the jobs-status messages; it keeps each board's last status.
 * Messages are handled one at a time, in arrival order: one whose toast waits for a
 * lookup holds back those behind it; otherwise a message is handled at once.
 */
export function createJobStatusHandler(queryClient: QueryClient): (message: unknown) => void {
  const lastStatus = new Map<string, string>();
  const waiting: unknown[] = [];
  let busy = false;

  /** Handles one message; a promise when it has to wait. */
  const handle = (message: unknown): Promise<void> | undefined => {
    if (!message || typeof message !== 'object') return;
    const msg = message as { type?: unknown; [k: string]: unknown };

    if (msg.type === 'status_update') {
      const jobs = msg.jobs;
      if (!jobs || typeof jobs !== 'object') return;
      const runs = jobs as Record<string, BoardRunStatus>;
      const ended: Array<RunEndToast | Promise<RunEndToast>> = [];
      for (const [slug, run] of Object.entries(runs)) {
        if (!run || typeof run !== 'object') continue;
        const previous = lastStatus.get(slug);
        const next = typeof run.status === 'string' ? run.status : undefined;
        if (previous && RUNNING_STATES.has(previous) && next && ENDED_STATES.has(next)) {
          void queryClient.invalidateQueries({ queryKey: jobKeys.missingInfo });
          ended.push(runEndToast(slug, run));
        }
        if (next !== undefined) lastStatus.set(slug, next);
      }
      const finish = (toasts: RunEndToast[]) => {
        for (const t of toasts) addToast(t.type, t.text);
        patchBoards(queryClient, runs);
      };
      if (ended.some((t) => t instanceof Promise)) return Promise.all(ended).then(finish);
      finish(ended as RunEndToast[]);
      return;
    }

    if (msg.type === 'outcomes_updated') {
      void queryClient.invalidateQueries({ queryKey: jobKeys.all });
      void queryClient.invalidateQueries({ queryKey: inboxKeys.status, exact: true });
      return;
    }

    if (msg.type === 'job_update') {
      const job = asObject(msg.job ?? msg.payload);
      const id = job?.id ?? msg.job_id;
      if (job && id !== undefined && id !== null) applyJobUpdate(queryClient, String(id), job);
      else void queryClient.invalidateQueries({ queryKey: jobKeys.list, exact: true });
      // Today's count and bar come from the daily series: they follow each application,
      // so nothing falls back when a run ends before the next poll.
      void queryClient.invalidateQueries({ queryKey: jobKeys.stats, exact: true });
      void queryClient.invalidateQueries({ queryKey: analyticsPathKey(DAILY_PATH) });
    }
  };

  const drain = () => {
    busy = true;
    while (waiting.length > 0) {
      let step: Promise<void> | undefined;
      try {
        step = handle(waiting.shift());
      } catch {
        step = undefined;
      }
      if (step) {
        void step.catch(() => {}).then(drain);
        return;
      }
    }
    busy = false;
  };

  return (message) => {
    waiting.push(message);
    if (!busy) drain();
  };
}

/**
 * Opens the jobs-status socket for as long as the caller is mounted. When it opens
 * again after the backend was out of reach, the reads that failed meanwhile are read again.
 */
export function useJobStatusStream(options: { enabled?: boolean } = {}): { status: SocketStatus } {
  const queryClient = useQueryClient();
  const handler = useMemo(() => createJobStatusHandler(queryClient), [queryClient]);
  const { status } = useBackendSocket(JOBS_STATUS_PATH, {
    enabled: options.enabled ?? true,
    onMessage: handler,
    onReconnect: () => void rereadFailedQueries(queryClient),
  });
  return { status };
}
