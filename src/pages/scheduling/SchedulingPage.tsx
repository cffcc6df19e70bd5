// Scheduling: a daily schedule per board, kept and fired by the backend.
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useMemo, useRef, useState } from 'react';
import { failureTextOrUnknown } from '../../shared/api/errorText';
import { dataOf, KeptFacts, Loading, QueryFailed, readFailed, readMark, unreadReason, viewOf, viewOfAll } from '../../shared/components/ReadState';
import { useDraft } from '../../shared/components/draft';
import { useBoardList } from '../../shared/domain/boards';
import { useBrowserCapacity } from '../../shared/domain/polls';
import { addToast } from '../../shared/toasts/store';
import { saveSchedule, scheduleKeys, schedulesQuery, useSchedules, useSessionsToday } from './calls';
import { readFresh } from '../../shared/query/fresh';
import { LaunchAtSignInNote } from './LaunchAtSignInNote';
import { Note } from './Note';
import {
  boardsToSave,
  capacityNote,
  clampField,
  editorFrom,
  editorsFor,
  inRange,
  saveToasts,
  scheduleBody,
  type Editor,
  type Editors,
  type NumberField,
  type SaveOutcome,
} from './logic';
import { ScheduleCard } from './ScheduleCard';
import './scheduling.css';

const DEFAULT_EDITOR = editorFrom(null);
const NONE: never[] = [];
const NO_EDITORS: Editors = {};

export default function SchedulingPage() {
  const client = useQueryClient();
  const boardList = useBoardList();
  const boardsView = viewOf(boardList);
  // No cards from a board list not read: the page shows its loading or failure instead.
  const boards = dataOf(boardsView) ?? NONE;
  const schedules = useSchedules();
  const sessionsRead = useSessionsToday();
  const sessions = useMemo(() => viewOf(sessionsRead), [sessionsRead.data, sessionsRead.isError, sessionsRead.error]);
  const capacity = useBrowserCapacity().data;
  // One editor per listed board, each field following the newest read unless the user changed it.
  const stored = useMemo(() => (schedules.data && boardList.data ? editorsFor(boards, schedules.data) : undefined), [boards, schedules.data, boardList.data]);
  // A board's save writes its whole schedule: the save reads them again and sends the user's changes over them.
  const draft = useDraft<Editors>(stored, NO_EDITORS, {
    normal: inRange,
    reread: async () => editorsFor(boards, await readFresh(client, schedulesQuery)),
  });
  const editors = draft.values;
  const edited = new Set(draft.changed as string[]);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [saving, setSaving] = useState(false);

  // The latest values for handlers, so the memoised cards keep stable props.
  const latest = useRef({ draft, boards });
  latest.current = { draft, boards };

  const onChange = useCallback((slug: string, patch: Partial<Editor>) => {
    latest.current.draft.update((all) => ({ ...all, [slug]: { ...(all[slug] ?? DEFAULT_EDITOR), ...patch } }));
  }, []);

  // Numbers are brought into range when the field is left, never while typing.
  const onBlurNumber = useCallback((slug: string, field: NumberField) => {
    latest.current.draft.update((all) => {
      const e = all[slug];
      if (!e) return all;
      const value = String(clampField(e[field]));
      return value === e[field] ? all : { ...all, [slug]: { ...e, [field]: value } };
    });
  }, []);

  const onToggleOpen = useCallback(
    (slug: string) =>
      setExpanded((s) => {
        const next = new Set(s);
        if (!next.delete(slug)) next.add(slug);
        return next;
      }),
    [],
  );

  const slugs = useMemo(() => boards.map((b) => b.slug), [boards]);
  const enabledCount = slugs.filter((s) => (editors[s] ?? DEFAULT_EDITOR).enabled).length;
  const capacityLines = capacityNote(enabledCount, capacity);

  // Without the stored schedules a save would write defaults over them; without the boards it has none to save.
  const unread = unreadReason([
    { what: 'the platforms', read: boardList },
    { what: 'your schedules', read: schedules },
  ]);

  const save = async () => {
    if (!schedules.data) return;
    const toSave = boardsToSave(slugs, edited);
    if (toSave.length === 0) {
      addToast('info', 'Nothing to save — turn a platform on first.');
      return;
    }
    setSaving(true);
    let now: Editors;
    try {
      now = (await draft.fresh()).values;
    } catch (error) {
      addToast('error', `Couldn't save: ${failureTextOrUnknown(error)}`);
      setSaving(false);
      return;
    }
    // What is sent is also what the fields show: each number in its range.
    const sent = inRange(Object.fromEntries(toSave.map((slug) => [slug, now[slug] ?? DEFAULT_EDITOR])));
    draft.update((all) => ({ ...all, ...sent }));
    const results = await Promise.allSettled(toSave.map((slug) => saveSchedule(scheduleBody(slug, sent[slug]))));
    const outcomes: SaveOutcome[] = results.map((r, i) => ({
      slug: toSave[i],
      error: r.status === 'fulfilled' ? null : failureTextOrUnknown(r.reason),
    }));
    // Saved boards are stored as sent; a failed one keeps its edits for another try.
    latest.current.draft.markSaved(Object.fromEntries(outcomes.filter((o) => o.error === null).map((o) => [o.slug, sent[o.slug]])));
    const { success, error } = saveToasts(outcomes);
    if (success) addToast('success', success);
    if (error) addToast('error', error);
    setSaving(false);
    void client.invalidateQueries({ queryKey: scheduleKeys.schedules });
  };

  return (
    <div className="page scheduling-page">
      <header className="page-header">
        <div>
          <h1 className="page-title">Scheduling</h1>
          <p className="page-subtitle">Set when each platform should wake up and start applying.</p>
        </div>
        <div className="page-actions">
          {edited.size > 0 && <span className="unsaved-marker">Unsaved changes</span>}
          <button
            type="button"
            className="button button-primary"
            disabled={saving || unread !== null}
            title={unread ?? undefined}
            {...readMark(viewOfAll({ boardList, schedules }))}
            onClick={() => void save()}
          >
            {saving ? 'Saving...' : 'Save schedule'}
          </button>
        </div>
      </header>

      <Note id="sched-open-title" tone="sky" title="Leave Corvane open for scheduled runs">
        <p className="notice-text">
          Scheduling runs inside the app, so it only fires while Corvane is running. If you close it, nothing happens and
          nothing is logged. Windows also needs to stay awake — sleeping for part of a window is fine and it catches up on
          wake, but sleeping past the window end skips that day.
        </p>
      </Note>

      {enabledCount > 0 && <LaunchAtSignInNote />}

      {capacityLines && (
        <Note id="sched-cap-title" tone="amber" title={capacityLines.title}>
          {capacityLines.lines.map((l) => (
            <p key={l} className="notice-text">
              {l}
            </p>
          ))}
          <p className="notice-text">
            <strong>The one catch: a platform still waiting when its window closes is skipped for the day.</strong> Stagger
            the start times, or give the later ones a longer “stop repeating after”.
          </p>
        </Note>
      )}

      {readFailed(boardList) ? (
        <QueryFailed what="the platforms" query={boardList} />
      ) : readFailed(schedules) ? (
        <QueryFailed what="your schedules" query={schedules}>
          Saving is off until they load, so nothing stored is overwritten.
        </QueryFailed>
      ) : !boardList.data || !schedules.data ? (
        <Loading what="your schedules" />
      ) : boards.length === 0 ? (
        <p className="empty-state">Pick a platform in the Platforms tab, set a start time, and flip it on. That's it.</p>
      ) : (
        <>
          <KeptFacts
            facts={[
              { what: 'the platforms', read: boardList },
              { what: 'your schedules', read: schedules },
            ]}
          />
          <ul className="sched-list">
            {boards.map((b) => (
              <ScheduleCard
                key={b.slug}
                slug={b.slug}
                name={b.name}
                editor={editors[b.slug] ?? DEFAULT_EDITOR}
                sessionsToday={sessions}
                expanded={expanded.has(b.slug)}
                onToggleOpen={onToggleOpen}
                onChange={onChange}
                onBlurNumber={onBlurNumber}
              />
            ))}
          </ul>
        </>
      )}
    </div>
  );
}
