// A board's live log: the recent lines, then each new one as it arrives.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { Link, useParams } from 'react-router-dom';
import { BoardMark } from '../../../shared/components/BoardMark';
import { failureTextOrUnknown } from '../../../shared/api/errorText';
import { saveTextFile } from '../../../shared/components/fileSave';
import { confirmService } from '../../../shared/confirm/store';
import { boardInfo } from '../../../shared/domain/boards';
import { addToast } from '../../../shared/toasts/store';
import { useBoardLog, useLogBuffer } from './buffer';
import { fetchSanitized, useClearLog, useInitialLines } from './calls';
import {
  countLine,
  exportedText,
  exportName,
  filterLines,
  LEVEL_FILTERS,
  sanitizedName,
  TIME_WINDOWS,
  type LevelFilter,
  type TimeWindow,
} from '../../../shared/domain/logLines';
import { LogList } from '../../../shared/components/LogList';
import { QueryFailed } from '../../../shared/components/LoadFailed';
import { useLiveTail } from './useLiveTail';
import './logs.css';

/** A fresh page per board: filters and pause start anew. */
export default function LogsRoute() {
  const { slug = '' } = useParams();
  return <LogsPage key={slug.toLowerCase()} slug={slug.toLowerCase()} />;
}

function LogsPage({ slug }: { slug: string }) {
  const { name } = boardInfo(slug);
  const [paused, setPaused] = useState(false);
  const [level, setLevel] = useState<LevelFilter>('all');
  const [search, setSearch] = useState('');
  const [timeWindow, setTimeWindow] = useState<TimeWindow>('all');
  const [autoScroll, setAutoScroll] = useState(true);
  const [exporting, setExporting] = useState(false);
  const initial = useInitialLines(slug);
  const clear = useClearLog(slug);
  const log = useBoardLog(slug);
  useLiveTail(slug, !paused);

  // The recent lines join what arrived live, each event once; not while paused.
  useEffect(() => {
    if (initial.data && !paused) useLogBuffer.getState().merge(slug, initial.data);
  }, [initial.data, paused, slug]);

  // The time window counts from now: look again every half minute.
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    const t = setInterval(() => setNow(Date.now()), 30_000);
    return () => clearInterval(t);
  }, []);
  const shown = useMemo(
    () => filterLines(log.lines, { level, search, window: timeWindow }, Math.max(now, Date.now())),
    [log.lines, level, search, timeWindow, now],
  );

  const loading = initial.isPending;
  const busy = loading || clear.isPending;
  const total = log.lines.length;

  const exportShown = () => {
    saveTextFile(exportName(name), 'text/plain;charset=utf-8', shown.map((l) => l.text).join('\n'));
    addToast('success', exportedText(shown.length));
  };

  const exportSanitized = async () => {
    setExporting(true);
    try {
      saveTextFile(sanitizedName(slug), 'text/plain;charset=utf-8', await fetchSanitized(slug));
      addToast('success', 'Sanitized logs exported');
    } catch (error) {
      addToast('error', `Failed to export: ${failureTextOrUnknown(error)}`);
    } finally {
      setExporting(false);
    }
  };

  const askClear = async () => {
    const ok = await confirmService.show({
      title: `Clear all ${name} logs?`,
      message: 'This cannot be undone.',
      confirmLabel: 'Clear',
      isDangerous: true,
    });
    if (!ok) return;
    clear.mutate(undefined, {
      onSuccess: () => {
        useLogBuffer.getState().clear(slug);
        addToast('success', 'Logs cleared');
      },
    });
  };

  const onAutoScroll = useCallback((on: boolean) => setAutoScroll(on), []);

  let body;
  if (total === 0 && loading) body = <p className="log-empty">Reading the log…</p>;
  else if (total === 0 && initial.isError) body = null;
  else if (total === 0) body = <p className="log-empty">Nothing to report. The bot hasn’t left the house yet.</p>;
  else if (shown.length === 0)
    body = <p className="log-empty">Nothing matches — try clearing a filter or widening the time window.</p>;
  else body = <LogList lines={shown} autoScroll={autoScroll} onAutoScroll={onAutoScroll} />;

  return (
    <div className="page logs-page">
      <div className="logs-top">
        <Link className="crumb" to="/">
          ← Dashboard
        </Link>
        <span className={`tail-pill${paused ? ' tail-pill--paused' : ''}`} data-testid="tail-state">
          {paused ? 'Tail paused' : 'Live tail'}
        </span>
      </div>
      <header className="page-header">
        <div className="logs-title">
          <BoardMark slug={slug} size="lg" />
          <div>
            <h1 className="page-title">{name} logs</h1>
            <p className="page-subtitle">Just this platform. Second-by-second.</p>
          </div>
        </div>
        <div className="page-actions">
          <button type="button" className="button" disabled={busy} onClick={() => setPaused((p) => !p)}>
            {paused ? 'Resume' : 'Pause'}
          </button>
          <button type="button" className="button" disabled={busy || shown.length === 0} onClick={exportShown}>
            Export
          </button>
          <button
            type="button"
            className="button"
            title="Exports a sanitized copy safe to share with support. Internal selectors, CAPTCHA vendor info, and other proprietary details are redacted."
            disabled={busy || exporting}
            onClick={() => void exportSanitized()}
          >
            {exporting ? 'Exporting…' : 'Export Logs (Sanitized)'}
          </button>
          <button type="button" className="button button-danger-outline" disabled={busy} onClick={() => void askClear()}>
            Clear
          </button>
        </div>
      </header>

      <div className="log-controls">
        <div className="log-levels" role="group" aria-label="Level">
          {LEVEL_FILTERS.map((f) => (
            <button
              key={f.value}
              type="button"
              className="log-level"
              aria-pressed={level === f.value}
              onClick={() => setLevel(f.value)}
            >
              {f.label}
            </button>
          ))}
        </div>
        <input
          className="input log-search"
          type="search"
          spellCheck={false}
          placeholder="Search the log"
          aria-label="Search the log"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
        <select className="input log-window" aria-label="Time window" value={timeWindow} onChange={(e) => setTimeWindow(e.target.value as TimeWindow)}>
          {TIME_WINDOWS.map((w) => (
            <option key={w.value} value={w.value}>
              {w.label}
            </option>
          ))}
        </select>
        <label className="check log-autoscroll">
          <input type="checkbox" checked={autoScroll} onChange={(e) => setAutoScroll(e.target.checked)} />
          Auto-scroll
        </label>
      </div>

      {!loading && total > 0 && (
        <p className="log-count" data-testid="log-count">
          {countLine(shown.length, total, log.counts)}
        </p>
      )}
      <QueryFailed what="the log" query={initial} />
      {body}
    </div>
  );
}
