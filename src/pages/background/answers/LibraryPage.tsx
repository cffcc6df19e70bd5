// The saved answers library: the answers the bot types word for word when a form
// asks a question the user answered once.
import { useCallback, useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { useQueryClient } from '@tanstack/react-query';
import { ApiError } from '../../../shared/api/client';
import { countOf } from '../../../shared/domain/countText';
import { failureTextOrUnknown, isNotFound } from '../../../shared/api/errorText';
import { EmptyState } from '../../../shared/components/EmptyState';
import { dataOf, KeptFacts, LoadFailed, LoadingCards, readFailed, viewOf } from '../../../shared/components/ReadState';
import { PageHeader } from '../../../shared/components/QaParts';
import { useLeaveGuard } from '../../../shared/components/useLeaveGuard';
import { VirtualList } from '../../../shared/components/VirtualList';
import { confirmAction } from '../../../shared/confirm/store';
import { failedSo, failedText, toastFailure } from '../../../shared/toasts/failure';
import { addToast } from '../../../shared/toasts/store';
import { sameValue, useKeptPlaces, useOpenDraft } from '../../../shared/components/draft';
import { RemovedElsewhere } from '../../../shared/components/RemovedElsewhere';
import { readFresh } from '../../../shared/query/fresh';
import { qaKeys } from '../../../shared/domain/qaKeys';
import { draftOf, editBody, libraryQueryOptions, toggleBody, useLibrary, useLibraryChanges, type EntryDraft } from './api';
import {
  ALL_CATEGORIES,
  bulkDeleteTitle,
  categoryLabel,
  categoryList,
  coveredLine,
  DEFAULT_CATEGORY,
  deleteTitle,
  filterEntries,
  NO_FILTER,
  notAllDeleted,
  removedDuplicatesText,
  selectedShown,
  selectionAfterDelete,
  tagList,
  toggleTag,
  type LibraryEntry,
  type LibraryFilter,
} from './entries';
import { EntryForm } from './EntryForm';
import { LibraryCard } from './LibraryCard';
import './library.css';

const EMPTY_DRAFT: EntryDraft = { question: '', answer: '', category: DEFAULT_CATEGORY, tags: [], active: true };


/** A refusal of the starter set for want of a profession, with the backend's own words. */
function professionRefusal(e: unknown): string | null {
  if (!(e instanceof ApiError)) return null;
  const detail = e.detail as { error?: unknown; message?: unknown } | undefined;
  if (!detail || typeof detail !== 'object' || detail.error !== 'profession_required') return null;
  return typeof detail.message === 'string' && detail.message !== '' ? detail.message : 'Add your profession to your profile first.';
}

const NO_ENTRIES: never[] = [];
const NO_IDS: never[] = [];

export default function LibraryPage() {
  const navigate = useNavigate();
  const library = useLibrary();
  const changes = useLibraryChanges();
  const libraryView = viewOf(library);
  const client = useQueryClient();
  // No entries from a library not read: the list below shows its loading or failure instead.
  const read = dataOf(libraryView);
  const entries = read ?? NO_ENTRIES;

  const [filter, setFilter] = useState<LibraryFilter>(NO_FILTER);
  const [adding, setAdding] = useState(false);
  const [addDraft, setAddDraft] = useState<EntryDraft>(EMPTY_DRAFT);
  // The entry open for editing; its form follows the newest read of it where the user left it. Its update
  // writes the whole entry, so a save reads the library again and sends the typing over the entry as stored.
  const edit = useOpenDraft(read, draftOf, EMPTY_DRAFT, { question: false, reread: () => readFresh(client, libraryQueryOptions) });
  const editingId = edit.openId;
  const [rereading, setRereading] = useState(false);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());

  const categories = useMemo(() => categoryList(entries), [entries]);
  const tags = useMemo(() => tagList(entries), [entries]);
  // The entry open in its form stays where it stood once gone elsewhere, and whatever the filters say.
  const ids = useMemo(() => read?.map((e) => e.id), [read]);
  const kept = useMemo(() => (edit.record && !read?.some((e) => e.id === edit.openId) ? edit.record : null), [edit.record, edit.openId, read]);
  const placed = useKeptPlaces(ids, kept ? [kept.id] : NO_IDS);
  // The list follows each keystroke in the same frame: it draws only the rows in view.
  const shown = useMemo(() => {
    const listed = placed.flatMap((id) => (id === kept?.id ? [kept] : entries.filter((e) => e.id === id)));
    const passing = new Set(filterEntries(listed, filter).map((e) => e.id));
    return listed.filter((e) => passing.has(e.id) || e.id === editingId);
  }, [placed, kept, entries, filter, editingId]);
  const coveredCount = useMemo(() => entries.filter((e) => e.covered).length, [entries]);
  const selection = useMemo(() => selectedShown(selected, shown), [selected, shown]);

  const { create, update, remove, removeMany, removeCovered, seed } = changes;
  const changing = [create, update, remove, removeMany].some((change) => change.running.length > 0);
  const updating = (id: string) => update.running.some((call) => call.id === id);
  const removing = (id: string) => remove.running.includes(id);

  // An open form holding more than it opened with: its marker shows and leaving asks first.
  const addUnsaved = adding && !sameValue(addDraft, EMPTY_DRAFT);
  const editUnsaved = editingId !== null && edit.dirty;
  useLeaveGuard(addUnsaved || editUnsaved);

  const patchFilter = (patch: Partial<LibraryFilter>) => setFilter((f) => ({ ...f, ...patch }));

  // The cards are drawn from memo; their handlers read the latest state through this.
  const latest = useRef({ update, remove, openEdit: edit.open, setSelected });
  latest.current = { update, remove, openEdit: edit.open, setSelected };

  const onSelect = useCallback((id: string, on: boolean) => {
    latest.current.setSelected((s) => {
      const next = new Set(s);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });
  }, []);

  const onToggle = useCallback(async (entry: LibraryEntry) => {
    const outcome = entry.active ? 'The answer was not paused.' : 'The answer was not enabled.';
    // The update writes the whole entry: the flip goes over the entry as stored now.
    let now: LibraryEntry | undefined;
    try {
      now = (await readFresh(client, libraryQueryOptions)).find((e) => e.id === entry.id);
    } catch (e) {
      return failedSo(outcome)(e);
    }
    // Removed elsewhere: the list just read no longer shows it.
    if (!now) return;
    latest.current.update.mutate(
      { id: entry.id, body: toggleBody(now) },
      {
        onSuccess: () => addToast('success', now.active ? 'Answer paused' : 'Answer enabled'),
        onError: failedSo(outcome),
      },
    );
  }, [client]);

  const onEdit = useCallback((entry: LibraryEntry) => latest.current.openEdit(entry), []);

  const onDelete = useCallback(async (entry: LibraryEntry) => {
    const ok = await confirmAction({
      title: deleteTitle(entry.question),
      message: "This can't be undone — the bot will fall back to the AI for this question.",
      confirmLabel: 'Delete',
      isDangerous: true,
    });
    if (!ok) return;
    latest.current.remove.mutate(entry.id, {
      onSuccess: () => {
        addToast('success', 'Answer deleted');
        latest.current.setSelected((s) => selectionAfterDelete(s, [entry.id]));
      },
      onError: failedSo('The answer was not deleted.'),
    });
  }, []);

  const saveEdit = async () => {
    if (editingId === null) return;
    // Added again after it was removed elsewhere: the entry is created anew.
    if (edit.isNew) return saveNew(edit.values, () => edit.close(editingId));
    let now: Awaited<ReturnType<typeof edit.fresh>>;
    setRereading(true);
    try {
      now = await edit.fresh();
    } catch (e) {
      return addToast('error', `Failed to save: ${failureTextOrUnknown(e)}`);
    } finally {
      setRereading(false);
    }
    // Removed elsewhere meanwhile: the form says so, and nothing is sent.
    if (now.removed || !now.values) return;
    update.mutate(
      { id: editingId, body: editBody(now.values) },
      {
        onSuccess: () => {
          edit.close(editingId);
          addToast('success', 'Answer saved');
        },
        onError: (e) => {
          if (!isNotFound(e)) return addToast('error', `Failed to save: ${failureTextOrUnknown(e)}`);
          // Gone since the form read it: as a removal seen on a read, said in the form; the list reads again.
          edit.gone();
          void client.invalidateQueries({ queryKey: qaKeys.library });
        },
      },
    );
  };

  const saveNew = (draft: EntryDraft, done: () => void) => {
    create.mutate(draft, {
      onSuccess: () => {
        done();
        addToast('success', 'Answer added to your library');
      },
      onError: (e) => addToast('error', `Failed to add: ${failureTextOrUnknown(e)}`),
    });
  };

  const deleteSelected = async () => {
    const ids = selection;
    if (ids.length === 0) return;
    const ok = await confirmAction({
      title: bulkDeleteTitle(ids.length),
      message: "This can't be undone — the bot will fall back to the AI for these questions.",
      confirmLabel: 'Delete',
      isDangerous: true,
    });
    if (!ok) return;
    removeMany.mutate(ids, {
      onSuccess: ({ deleted, failure }) => {
        setSelected((s) => (failure ? selectionAfterDelete(s, deleted) : new Set()));
        if (failure) addToast('error', failedText(failure, notAllDeleted(ids.length, deleted.length)));
        else addToast('success', `Deleted ${countOf(deleted.length, 'answer')}`);
      },
      onError: failedSo(notAllDeleted(ids.length, 0)),
    });
  };

  const removeDuplicates = async () => {
    const ok = await confirmAction({
      title: 'Remove duplicate questions?',
      message:
        'These are already answered on your Profile or Preferences page, so the bot uses those answers — the copies here are just clutter. This deletes them from your Answers library.',
      confirmLabel: 'Remove duplicates',
      isDangerous: true,
    });
    if (!ok) return;
    removeCovered.mutate(undefined, {
      onSuccess: (answer) => addToast('success', removedDuplicatesText(typeof answer?.removed === 'number' ? answer.removed : 0)),
      onError: (e) => toastFailure('remove duplicates', e),
    });
  };

  const seedStarters = () => {
    seed.mutate(undefined, {
      onSuccess: (answer) => {
        if (answer?.success === true) {
          const n = typeof answer.seeded_count === 'number' ? answer.seeded_count : 0;
          addToast('success', answer.message || `Added ${countOf(n, 'starter question')}.`);
        } else {
          addToast('error', answer?.error || 'Could not generate starter questions.');
        }
      },
      onError: (e) => {
        const refusal = professionRefusal(e);
        if (refusal === null) return toastFailure('seed answers', e);
        addToast('error', refusal);
        navigate('/background');
      },
    });
  };

  const renderEntry = (entry: LibraryEntry) =>
    editingId === entry.id ? (
      <div className="qa-card qa-card--editing">
        {edit.removed && <RemovedElsewhere onRestore={edit.restore} onDiscard={edit.discard} />}
        <EntryForm
          mode="edit"
          draft={edit.values}
          onChange={edit.update}
          categories={categories}
          busy={updating(entry.id) || rereading || (edit.isNew && create.isPending)}
          held={edit.removed}
          unsaved={editUnsaved}
          onSave={() => void saveEdit()}
          onCancel={() => edit.close()}
        />
      </div>
    ) : (
      <LibraryCard
        entry={entry}
        selected={selected.has(entry.id)}
        busy={updating(entry.id) || removing(entry.id)}
        onSelect={onSelect}
        onToggle={onToggle}
        onEdit={onEdit}
        onDelete={onDelete}
      />
    );

  const loading = library.isPending;

  return (
    <section className="page qa-page library-page" aria-labelledby="library-title">
      <PageHeader
        id="library-title"
        title="Your answers"
        badge={library.data && <span className="qa-count">{entries.length}</span>}
        subtitle="Pre-answer the questions job applications keep asking. The bot uses these on your behalf."
      >
        <button
          type="button"
          className="button button-primary"
          aria-expanded={adding}
          disabled={loading || changing}
          onClick={() => setAdding((a) => !a)}
        >
          Add answer
        </button>
      </PageHeader>
      <KeptFacts facts={[{ what: 'your saved answers', read: library }]} />

      {adding && (
        <div className="qa-card qa-card--editing">
          <EntryForm
            mode="add"
            draft={addDraft}
            onChange={setAddDraft}
            categories={categories}
            busy={create.isPending || changing}
            unsaved={addUnsaved}
            onSave={() =>
              saveNew(addDraft, () => {
                setAddDraft(EMPTY_DRAFT);
                setAdding(false);
              })
            }
            onCancel={() => setAdding(false)}
          />
        </div>
      )}

      {coveredCount > 0 && (
        <div className="notice notice-amber" role="note">
          <span>{coveredLine(coveredCount, filter.showCovered)}</span>
          <span className="qa-notice-actions">
            <button type="button" className="button button-ghost" onClick={() => patchFilter({ showCovered: !filter.showCovered })}>
              {filter.showCovered ? 'Hide them' : 'Show them'}
            </button>
            <button type="button" className="button" disabled={removeCovered.isPending} onClick={removeDuplicates}>
              {removeCovered.isPending ? 'Removing…' : 'Remove them'}
            </button>
          </span>
        </div>
      )}

      {entries.length > 0 && (
        <div className="qa-filters">
          <input
            className="input qa-search"
            type="search"
            spellCheck={false}
            aria-label="Search answers"
            placeholder="Search question, answer, tags…"
            value={filter.search}
            onChange={(e) => patchFilter({ search: e.target.value })}
          />
          <select
            className="select"
            aria-label="Category"
            value={filter.category}
            onChange={(e) => patchFilter({ category: e.target.value })}
          >
            <option value={ALL_CATEGORIES}>All categories</option>
            {categories.map((c) => (
              <option key={c} value={c}>
                {categoryLabel(c)}
              </option>
            ))}
          </select>
          <label className="check">
            <input type="checkbox" checked={filter.showInactive} onChange={(e) => patchFilter({ showInactive: e.target.checked })} />
            Show inactive
          </label>
        </div>
      )}

      {tags.length > 0 && (
        <div className="qa-tags" role="group" aria-label="Tags">
          <span className="field-label">Tags</span>
          {tags.map((t) => (
            <button
              key={t}
              type="button"
              className="qa-tag-button"
              aria-pressed={filter.tags.includes(t)}
              onClick={() => patchFilter({ tags: toggleTag(filter.tags, t) })}
            >
              #{t}
            </button>
          ))}
          {filter.tags.length > 0 && (
            <button type="button" className="link-button" onClick={() => patchFilter({ tags: [] })}>
              clear
            </button>
          )}
        </div>
      )}

      {loading ? (
        <LoadingCards what="answers" count={4} />
      ) : readFailed(library) ? (
        <LoadFailed what="your answers" error={library.error} onRetry={() => void library.refetch()} />
      ) : entries.length === 0 ? (
        <EmptyState title="An empty library." text="Curate a starting set for your profession, or add answers yourself.">
          <button type="button" className="button button-primary" disabled={seed.isPending} onClick={seedStarters}>
            {seed.isPending ? 'Curating…' : 'Generate starter questions for my profession'}
          </button>
        </EmptyState>
      ) : shown.length === 0 ? (
        <EmptyState title="Nothing matches." text="Try a different search or clear a filter." />
      ) : (
        <>
          <div className="qa-listbar">
            <span className="qa-muted">
              {shown.length - (kept && shown.includes(kept) ? 1 : 0)} of {entries.length} answers
            </span>
            {selection.length === 0 ? (
              <button type="button" className="link-button" onClick={() => setSelected(new Set(shown.filter((e) => e !== kept).map((e) => e.id)))}>
                Select all visible
              </button>
            ) : (
              <div className="qa-selection" role="region" aria-label="Selection">
                <strong>{selection.length} selected</strong>
                <button type="button" className="button button-ghost" onClick={() => setSelected(new Set())}>
                  Clear
                </button>
                <button type="button" className="button button-danger-outline" disabled={removeMany.isPending} onClick={deleteSelected}>
                  Delete selected
                </button>
              </div>
            )}
          </div>
          <VirtualList
            className="qa-list"
            aria-label="Saved answers"
            items={shown}
            getKey={(e) => e.id}
            estimateSize={150}
            gap={10}
            renderItem={renderEntry}
          />
        </>
      )}
    </section>
  );
}
