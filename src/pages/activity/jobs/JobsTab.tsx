import { useVirtualizer } from '@tanstack/react-virtual';
import { startTransition, useCallback, useDeferredValue, useEffect, useMemo, useRef, useState } from 'react';
import { confirmAction } from '../../../shared/confirm/store';
import { EmptyState } from '../../../shared/components/EmptyState';
import { dataOf, hasData, KeptNote, LoadFailed, ReadInline, readMark, unreadReason, viewOf, type ReadView } from '../../../shared/components/ReadState';
import { failureText } from '../../../shared/api/errorText';
import { useApplications } from '../../../shared/domain/jobs';
import { useHour12 } from '../../../shared/stores/clock';
import { addToast } from '../../../shared/toasts/store';
import { JobDrawer } from './JobDrawer';
import { JobRow } from './JobRow';
import {
  boardChips,
  dayNumber,
  DEFAULT_FILTERS,
  groupByDay,
  isHeader,
  prepare,
  rowTime,
  STATUS_CHIPS,
  visibleAfter,
  type JobFilters,
  type ListItem,
  type Prepared,
  type Shown,
} from './jobsList';
import { requeuedText, requeueIds, retryTexts } from './maintenance';
import { STALE_DAYS, useCleanStale, useClearExpired, useFailedIds, useRequeue, useStalePreview, type StalePreview } from './queries';
import { wordFor } from '../../../shared/domain/countText';

const failedTail = (err: unknown, fallback = 'unknown') => failureText(err) || fallback;

const NO_FAILED: ReadView<string[]> = { state: 'ready', data: [] };
const NO_STALE: ReadView<StalePreview> = { state: 'ready', data: { staleCount: 0, daysOld: STALE_DAYS } };
const NO_IDS: never[] = [];
const NO_RECORDS: never[] = [];

/** The queue's maintenance actions; with no applications at all nothing failed and nothing is stale. */
function HeaderActions({ noRecords }: { noRecords: boolean }) {
  const failedRead = useFailedIds(!noRecords);
  const previewRead = useStalePreview(!noRecords);
  const failedView = noRecords ? NO_FAILED : viewOf(failedRead);
  const previewView = noRecords ? NO_STALE : viewOf(previewRead);
  const requeue = useRequeue();
  const clean = useCleanStale();
  const clear = useClearExpired();
  // Each action waits for its count (the reasons below); until then it has nothing to act on.
  const ids = dataOf(failedView) ?? NO_IDS;
  const retry = retryTexts(ids.length);
  const stale = hasData(previewView) ? previewView.data.staleCount : 0;
  // A count that was not read is not zero: the action waits for it.
  const failedUnread = unreadReason([{ what: 'the failed jobs', read: failedView }]);
  const staleUnread = unreadReason([{ what: 'the stale jobs', read: previewView }]);

  const retryFailed = async () => {
    if (ids.length === 0) {
      addToast('info', 'Nothing failed to requeue.');
      return;
    }
    const ok = await confirmAction({
      title: retry.confirmTitle,
      message: 'They go back to pending and the bot will try again on the next run.',
      confirmLabel: 'Requeue',
    });
    if (!ok) return;
    const { ids: numeric, skipped } = requeueIds(ids);
    if (numeric.length === 0) {
      addToast('error', `Nothing requeued — ${skipped} failed ${wordFor(skipped, 'job')} had an unreadable id.`);
      return;
    }
    try {
      addToast('success', requeuedText(await requeue.mutateAsync(numeric), skipped));
    } catch (err) {
      addToast('error', `Failed: ${failedTail(err)}`);
    }
  };

  const cleanStale = async () => {
    if (stale === 0) {
      addToast('info', 'Queue is fresh — nothing stale to clean.');
      return;
    }
    const ok = await confirmAction({
      title: `Drop ${stale} stale pending ${wordFor(stale, 'job')}?`,
      message: 'Pending applications older than 7 days are usually closed by now. Removing them keeps the queue moving.',
      confirmLabel: 'Clean up',
      isDangerous: true,
    });
    if (!ok) return;
    try {
      addToast('success', `Removed ${await clean.mutateAsync()} stale jobs`);
    } catch (err) {
      addToast('error', `Failed: ${failedTail(err, 'unknown error')}`);
    }
  };

  const clearExpired = async () => {
    const ok = await confirmAction({
      title: 'Clear expired jobs?',
      message: 'Removes any application marked expired or older than 30 days. This cannot be undone.',
      confirmLabel: 'Clear',
      isDangerous: true,
    });
    if (!ok) return;
    try {
      const deleted = await clear.mutateAsync();
      addToast('success', `Cleared ${deleted} expired ${wordFor(deleted, 'job')}`);
    } catch (err) {
      addToast('error', `Failed: ${failedTail(err, 'unknown error')}`);
    }
  };

  return (
    <div className="activity-toolbar">
      <button
        type="button"
        className="button"
        title={failedUnread ?? retry.tooltip}
        disabled={failedUnread !== null || ids.length === 0 || requeue.isPending}
        {...readMark(failedView)}
        onClick={() => void retryFailed()}
      >
        {retry.label}
      </button>
      <ReadInline read={failedView} what="the failed jobs">
        {() => null}
      </ReadInline>
      <button
        type="button"
        className="button"
        title={staleUnread ?? (hasData(previewView) ? `${stale} pending jobs are over ${previewView.data.daysOld} days old` : 'Remove stale pending jobs')}
        disabled={staleUnread !== null || clean.isPending}
        {...readMark(previewView)}
        onClick={() => void cleanStale()}
      >
        {stale > 0 ? `Clean stale (${stale})` : 'Clean stale'}
      </button>
      <ReadInline read={previewView} what="the stale jobs">
        {() => null}
      </ReadInline>
      <button type="button" className="button button-danger" disabled={clear.isPending} onClick={() => void clearExpired()}>
        Clear expired
      </button>
    </div>
  );
}

const SCROLL_HEIGHT = 'min(72vh, 900px)';
/** Rows drawn from a first answer before the whole list is sorted and grouped. */
const PREVIEW_ROWS = 100;

export function JobsTab() {
  const list = useApplications();
  const hour12 = useHour12();
  const listView = viewOf(list);
  // No rows from a list not read: its loading or failure shows below instead.
  const records = dataOf(listView) ?? NO_RECORDS;
  const [filters, setFilters] = useState<JobFilters>(DEFAULT_FILTERS);
  const [selected, setSelected] = useState<string | null>(null);
  const search = useDeferredValue(filters.search);
  const set = (patch: Partial<JobFilters>) => setFilters((f) => ({ ...f, ...patch }));

  // The first answer draws its first rows at once; the whole list is sorted and grouped once they are on screen.
  const [firstPainted, setFirstPainted] = useState(false);
  const previewing = !firstPainted && records.length > PREVIEW_ROWS;
  useEffect(() => {
    if (!previewing) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => (timer = setTimeout(() => setFirstPainted(true))));
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [previewing]);
  const prepared = useMemo(() => prepare(previewing ? records.slice(0, PREVIEW_ROWS) : records), [previewing, records]);
  const chips = useMemo(() => boardChips(records), [records]);
  // The search takes effect in a deferred render; the other filters at once.
  const { status, board, today, sort } = filters;
  // A letter added to the search narrows what was shown; one that drops nothing keeps the drawn list as it is.
  const lastFiltered = useRef<Shown | null>(null);
  const filtered = useMemo<Shown>(() => {
    const at = new Date();
    const f = { search, status, board, today, sort };
    return { prepared, filters: f, day: dayNumber(at), visible: visibleAfter(prepared, f, at, lastFiltered.current) };
  }, [prepared, search, status, board, today, sort]);
  useEffect(() => {
    lastFiltered.current = filtered;
  }, [filtered]);

  // The kept records are grouped and laid out in a render of their own: a filter of
  // 100,000 records and the layout of what it kept never share one task.
  const [toList, setToList] = useState(filtered);
  useEffect(() => startTransition(() => setToList(filtered)), [filtered]);
  const lastListed = useRef<{ visible: Prepared[]; items: ListItem[] } | null>(null);
  const listed = useMemo(() => {
    const at = new Date();
    const last = lastListed.current;
    const grouped = last && last.visible === toList.visible ? last.items : groupByDay(toList.visible, at);
    return { visible: toList.visible, items: grouped, now: at };
  }, [toList]);
  useEffect(() => {
    lastListed.current = listed;
  }, [listed]);
  const { items, now } = listed;
  const visible = listed.visible.length;

  const scroller = useRef<HTMLDivElement>(null);
  // The virtualizer lays out every row again whenever these change: they change with the list alone.
  const estimateSize = useCallback((i: number) => (isHeader(items[i]) ? 56 : 64), [items]);
  const getItemKey = useCallback(
    (i: number) => {
      const item = items[i];
      return isHeader(item) ? `day:${item.key}` : item.record.id;
    },
    [items],
  );
  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller.current,
    estimateSize,
    getItemKey,
    overscan: 8,
  });
  const onSelect = useCallback((id: string) => setSelected(id), []);
  const selectedRecord = selected === null ? undefined : records.find((r) => r.id === selected);

  return (
    <div className="jobs-tab">
      <header className="activity-header">
        <div>
          <h1 className="activity-title">Jobs</h1>
          <p className="activity-subtitle">Every application the bot has made.</p>
        </div>
        <HeaderActions noRecords={hasData(listView) && records.length === 0} />
      </header>

      <div className="jobs-filters">
        <input
          type="search"
          spellCheck={false}
          className="jobs-search"
          placeholder="Search company, title, location…"
          aria-label="Search company, title, location"
          value={filters.search}
          onChange={(e) => set({ search: e.target.value })}
        />
        <div className="jobs-chip-row" role="group" aria-label="Status">
          {STATUS_CHIPS.map((c) => (
            <button key={c.value} type="button" className="jobs-chip" aria-pressed={filters.status === c.value} onClick={() => set({ status: c.value })}>
              {c.label}
            </button>
          ))}
        </div>
        <div className="jobs-chip-row">
          <button type="button" className="jobs-chip" aria-pressed={filters.today} onClick={() => set({ today: !filters.today })}>
            Today
          </button>
          <button
            type="button"
            className="jobs-chip"
            aria-label={`Sort: ${filters.sort === 'newest' ? 'Newest' : 'Oldest'} first`}
            onClick={() => set({ sort: filters.sort === 'newest' ? 'oldest' : 'newest' })}
          >
            {filters.sort === 'newest' ? 'Newest' : 'Oldest'}
          </button>
        </div>
        {chips.length > 0 && (
          <div className="jobs-chip-row" role="group" aria-label="Platform">
            <button type="button" className="jobs-chip" aria-pressed={filters.board === 'all'} onClick={() => set({ board: 'all' })}>
              All platforms
            </button>
            {chips.map((b) => (
              <button key={b} type="button" className="jobs-chip" aria-pressed={filters.board === b} onClick={() => set({ board: b })}>
                {b}
              </button>
            ))}
          </div>
        )}
      </div>

      {listView.state === 'kept' && <KeptNote what="the applications" view={listView} />}
      {listView.state === 'loading' ? (
        <div className="jobs-placeholders" role="status" aria-label="Loading applications" data-read-state="loading">
          {Array.from({ length: 5 }, (_, i) => (
            <div key={i} className="jobs-placeholder" />
          ))}
        </div>
      ) : listView.state === 'failed' ? (
        <LoadFailed what="the applications" error={listView.error} onRetry={listView.retry} />
      ) : records.length === 0 ? (
        <EmptyState title="Quiet here." text="The bot hasn't arrived. Start a platform from the Dashboard to begin." />
      ) : visible === 0 ? (
        <EmptyState title="Nothing matches." text="Try widening the net — clear a filter or change the search." />
      ) : (
        <div ref={scroller} className="jobs-scroll" style={{ height: SCROLL_HEIGHT }} data-testid="jobs-scroll">
          <div role="list" aria-label="Applications" style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
            {virtualizer.getVirtualItems().map((v) => {
              const item = items[v.index];
              return (
                <div
                  key={v.key}
                  role="listitem"
                  data-index={v.index}
                  ref={virtualizer.measureElement}
                  className="jobs-item"
                  style={{ transform: `translateY(${v.start}px)` }}
                >
                  {isHeader(item) ? (
                    <div className="jobs-day">{item.label}</div>
                  ) : (
                    <JobRow item={item} time={rowTime(item.time, now, hour12)} selected={item.record.id === selected} onSelect={onSelect} />
                  )}
                </div>
              );
            })}
          </div>
        </div>
      )}
      {hasData(listView) && !previewing && records.length > 0 && (
        <div className="jobs-footer">
          {visible} of {records.length} applications
        </div>
      )}
      {selectedRecord && <JobDrawer record={selectedRecord} onClose={() => setSelected(null)} />}
    </div>
  );
}
