// The log of all boards: the recent lines merged with live ones, a level filter,
// pause, copy, export and clear.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { copyAndSay, saveTextFile } from '../../shared/components/fileSave';
import { LogList } from '../../shared/components/LogList';
import { QueryFailed, Loading } from '../../shared/components/ReadState';
import { confirmService } from '../../shared/confirm/store';
import {
  appendLines,
  BUFFER_LINES,
  countLevels,
  filterLines,
  fromLive,
  mergeLines,
  NO_OVERLAP,
  overlapOf,
  withoutFetched,
  type LevelFilter,
  type LogLine,
  type Overlap,
} from '../../shared/domain/logLines';
import { useLiveLines } from '../../shared/realtime/useLiveLines';
import { useHour12 } from '../../shared/stores/clock';
import { addToast } from '../../shared/toasts/store';
import { useClearLog, useRecentLog } from './api';
import { linkState, logExportName, noneOfLevel, summaryText, SYSTEM_LEVELS } from './logs';

export function LogsTab() {
  const hour12 = useHour12();
  const [log, setLog] = useState<{ lines: readonly LogLine[]; overlap: Overlap }>({ lines: [], overlap: NO_OVERLAP });
  const lines = log.lines;
  const [paused, setPaused] = useState(false);
  const [level, setLevel] = useState<LevelFilter>('all');
  const [autoScroll, setAutoScroll] = useState(true);
  const recent = useRecentLog();
  const clear = useClearLog();

  // The recent lines join what arrived live, each event once, instead of replacing it.
  useEffect(() => {
    const fetched = recent.data;
    if (fetched) setLog(({ lines: current }) => ({ lines: mergeLines(current, fetched), overlap: overlapOf(current, fetched) }));
  }, [recent.data]);

  const toLine = useCallback((message: unknown) => fromLive(message, hour12, true), [hour12]);
  const append = useCallback(
    (added: LogLine[]) =>
      setLog(({ lines: current, overlap }) => {
        const fresh = withoutFetched(added, overlap);
        return { lines: appendLines(current, fresh.added), overlap: fresh.overlap };
      }),
    [],
  );
  const socket = useLiveLines('/ws/logs/all', !paused, toLine, append, BUFFER_LINES);

  const shown = useMemo(() => filterLines(lines, { level, search: '', window: 'all' }, Date.now()), [lines, level]);
  const counts = useMemo(() => countLevels(lines), [lines]);
  const busy = recent.isPending || clear.isPending;
  const allText = () => lines.map((l) => l.text).join('\n');

  const clearAll = async () => {
    const ok = await confirmService.show({
      title: 'Clear all logs?',
      message: 'This will permanently delete all log entries and cannot be undone.',
      confirmLabel: 'Clear',
      isDangerous: true,
    });
    if (!ok) return;
    clear.mutate(undefined, {
      onSuccess: () => {
        setLog({ lines: [], overlap: NO_OVERLAP });
        addToast('success', 'Logs cleared');
      },
    });
  };

  return (
    <div className="card-stack system-logs">
      <header className="page-header">
        <div>
          <h1 className="page-title">System Logs</h1>
          <p className="page-subtitle">Everything the bot has been up to today.</p>
        </div>
        <div className="button-row">
          <button type="button" className="button" disabled={busy} onClick={() => setPaused(!paused)}>
            {paused ? 'Resume' : 'Pause'}
          </button>
          <button type="button" className="button" disabled={busy} onClick={() => void copyAndSay(allText(), 'Logs copied')}>
            Copy
          </button>
          <button
            type="button"
            className="button"
            disabled={busy}
            onClick={() => {
              saveTextFile(logExportName(), 'text/plain;charset=utf-8', allText());
              addToast('success', 'Logs exported');
            }}
          >
            Export
          </button>
          <button type="button" className="button button-danger" disabled={busy} onClick={() => void clearAll()}>
            Clear
          </button>
        </div>
      </header>
      <div className="log-controls">
        <label className="field-label" htmlFor="log-level">
          Level
        </label>
        <select
          id="log-level"
          className="select log-window"
          value={level}
          onChange={(e) => setLevel(e.target.value as LevelFilter)}
        >
          {SYSTEM_LEVELS.map((l) => (
            <option key={l.value} value={l.value}>
              {l.label}
            </option>
          ))}
        </select>
        <label className="check">
          <input type="checkbox" checked={autoScroll} onChange={(e) => setAutoScroll(e.target.checked)} />
          Auto-scroll
        </label>
      </div>
      {lines.length > 0 && (
        <p className="log-count" role="status">
          {summaryText(lines.length, counts, linkState(paused, socket.status))}
        </p>
      )}
      <QueryFailed what="the log" query={recent} />
      {recent.isPending && lines.length === 0 ? (
        <Loading what="the log" className="log-empty">
          Loading logs...
        </Loading>
      ) : lines.length === 0 && recent.isError ? null : lines.length === 0 ? (
        <div className="log-empty">
          <p className="empty-state-title">Nothing to report.</p>
          <p>The bot hasn't left the house yet.</p>
        </div>
      ) : shown.length === 0 ? (
        <p className="log-empty">{noneOfLevel(level)}</p>
      ) : (
        <LogList lines={shown} autoScroll={autoScroll && !paused} onAutoScroll={setAutoScroll} />
      )}
    </div>
  );
}
