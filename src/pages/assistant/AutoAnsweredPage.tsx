// "Auto-answered": every answer the bot typed into a form, and where it came from.
import { useCallback, useRef, useState } from 'react';
import { useOpenDraft } from '../../shared/components/draft';
import { failureTextOrUnknown } from '../../shared/api/errorText';
import { copyAndSay, saveTextFile } from '../../shared/components/fileSave';
import { EmptyState } from '../../shared/components/EmptyState';
import { dataOf, KeptFacts, LoadFailed, LoadingCards, ReadInline, unreadReason, viewOf } from '../../shared/components/ReadState';
import { PageHeader } from '../../shared/components/QaParts';
import { VirtualList } from '../../shared/components/VirtualList';
import { confirmAction } from '../../shared/confirm/store';
import { failedSo } from '../../shared/toasts/failure';
import { addToast } from '../../shared/toasts/store';
import { useCacheChanges, useCacheList, useCacheStats } from './api';
import { cacheExportJson, cacheExportName, type CacheEntry } from './cache';
import { CacheCard } from './CacheCard';
import { utcDateStamp } from './format';
import { useDebounced } from './useDebounced';
import './assistant.css';

export const SEARCH_SETTLE_MS = 300;


const NO_ENTRIES: never[] = [];
const NO_TEXT = { text: '' };
const answerForm = (entry: CacheEntry) => ({ text: entry.answer });

export default function AutoAnsweredPage() {
  const [search, setSearch] = useState('');
  const settledSearch = useDebounced(search.trim(), SEARCH_SETTLE_MS);
  const list = useCacheList(settledSearch);
  const stats = useCacheStats();
  const { update, remove, clear, regenerate } = useCacheChanges();

  const [expandedId, setExpandedId] = useState<string | null>(null);
  const listView = viewOf(list);
  // Nothing is listed, exported or cleared from a list not read; the section below says why.
  const entries = dataOf(listView) ?? NO_ENTRIES;
  // The answer open for editing follows the newest read of it where the user left it; a search leaves entries out.
  const editing = useOpenDraft(dataOf(listView), answerForm, NO_TEXT, { question: false, partial: true });
  const headerUnread = unreadReason([{ what: 'the cached answers', read: listView }]);
  const headerDisabled = headerUnread !== null || entries.length === 0;
  const headerTitle = headerUnread ?? undefined;

  const latest = useRef({ update, remove, editing });
  latest.current = { update, remove, editing };

  const onToggle = useCallback((id: string) => setExpandedId((open) => (open === id ? null : id)), []);

  const onDelete = useCallback(async (entry: CacheEntry) => {
    const ok = await confirmAction({
      title: 'Delete this cached answer?',
      message: 'The bot will ask the AI again next time it sees this question.',
      confirmLabel: 'Delete',
      isDangerous: true,
    });
    if (!ok) return;
    latest.current.remove.mutate(entry.id, { onSuccess: () => addToast('success', 'Deleted'), onError: failedSo('The cached answer was not deleted.') });
  }, []);

  const onCopy = useCallback(async (entry: CacheEntry) => {
    await copyAndSay(entry.answer, 'Answer copied');
  }, []);

  const onEdit = useCallback((entry: CacheEntry) => latest.current.editing.open(entry), []);
  const onEditText = useCallback((_id: string, text: string) => latest.current.editing.update({ text }), []);
  const onCancelEdit = useCallback(() => latest.current.editing.close(), []);

  const onSave = useCallback((id: string, text: string) => {
    const answer = text.trim();
    if (answer === '') {
      addToast('error', 'An answer cannot be empty.');
      return;
    }
    latest.current.update.mutate(
      { id, answer },
      {
        onSuccess: () => {
          latest.current.editing.close(id);
          addToast('success', 'Answer updated — this is what replays next run.');
        },
        onError: (e) => addToast('error', `Could not save: ${failureTextOrUnknown(e)}`),
      },
    );
  }, []);

  const clearAll = async () => {
    const ok = await confirmAction({
      title: 'Clear all cached answers?',
      message: 'The bot will start fresh next run. This cannot be undone.',
      confirmLabel: 'Clear',
      isDangerous: true,
    });
    if (ok) clear.mutate(undefined, { onSuccess: () => addToast('success', 'Cache cleared'), onError: failedSo('The cache was not cleared.') });
  };

  const regenerateAll = async () => {
    const ok = await confirmAction({
      title: 'Regenerate cached answers?',
      message: 'The current cache will be cleared so the AI re-answers next run.',
      confirmLabel: 'Regenerate',
      isDangerous: true,
    });
    if (ok) {
      regenerate.mutate(undefined, {
        onSuccess: () => addToast('success', 'Cache marked for regeneration'),
        onError: failedSo('Nothing was marked for regeneration.'),
      });
    }
  };

  const totals = stats.data;

  return (
    <section className="page qa-page" aria-labelledby="auto-title">
      <PageHeader
        id="auto-title"
        title="Auto-answered"
        subtitle="What we answered on your behalf, and where each answer came from."
      >
        <button
          type="button"
          className="button"
          disabled={headerDisabled}
          title={headerTitle}
          onClick={() => saveTextFile(cacheExportName(utcDateStamp()), 'application/json', cacheExportJson(entries))}
        >
          Export JSON
        </button>
        <button type="button" className="button" disabled={headerDisabled} title={headerTitle} onClick={clearAll}>
          Clear
        </button>
        <button type="button" className="button" disabled={headerDisabled || regenerate.isPending} title={headerTitle} onClick={regenerateAll}>
          {regenerate.isPending ? 'Marking…' : 'Regenerate'}
        </button>
      </PageHeader>
      <KeptFacts
        facts={[
          { what: 'the cached answers', read: list },
          { what: 'the cache figures', read: stats },
        ]}
      />

      <aside className="notice notice-sky" aria-labelledby="auto-sources">
        <div>
          <h2 id="auto-sources" className="notice-title">
            Where these come from
          </h2>
          <p>
            Answers are built only from what you gave: your profile, résumé, work history, education, skills, application
            preferences and saved answers. Where a fact is missing the model writes “NA” rather than invent one, and it never
            claims a degree, certification or membership you haven’t listed. Routine questions follow your Preferences tab,
            with the standard applicant answer where you left it blank. An answer you edit here is what replays next run.
          </p>
        </div>
      </aside>

      {(!totals || totals.totalCachedQuestions > 0) && (
        <dl className="qa-figures">
          <div className="qa-figure">
            <dt>Cached</dt>
            <dd>
              <ReadInline read={stats} what="the cache figures">
                {(t) => t.totalCachedQuestions}
              </ReadInline>
            </dd>
          </div>
          <div className="qa-figure">
            <dt>Cache hits</dt>
            <dd>
              <ReadInline quiet read={stats} what="the cache figures">
                {(t) => t.totalCacheHits}
              </ReadInline>
            </dd>
          </div>
        </dl>
      )}

      {(entries.length > 0 || search !== '') && (
        <div className="qa-filters">
          <input
            className="input qa-search"
            type="search"
            spellCheck={false}
            aria-label="Search cached answers"
            placeholder="Search question or answer…"
            value={search}
            onChange={(e) => setSearch(e.target.value)}
          />
        </div>
      )}

      {listView.state === 'loading' ? (
        <LoadingCards what="cached answers" count={3} />
      ) : listView.state === 'failed' ? (
        <LoadFailed what="the cached answers" error={listView.error} onRetry={listView.retry} />
      ) : entries.length === 0 ? (
        settledSearch !== '' ? (
          <EmptyState title="Nothing matches." text="Try a different search." />
        ) : (
          <EmptyState title="Nothing cached yet." text="The AI will save answers here as the bot runs." />
        )
      ) : (
        <VirtualList
          className="qa-list"
          aria-label="Cached answers"
          items={entries}
          getKey={(e) => e.id}
          estimateSize={96}
          gap={8}
          renderItem={(entry) => (
            <CacheCard
              entry={entry}
              expanded={expandedId === entry.id}
              editText={editing.openId === entry.id ? editing.values.text : null}
              saving={update.running.some((call) => call.id === entry.id)}
              deleting={remove.running.includes(entry.id)}
              onToggle={onToggle}
              onEdit={onEdit}
              onEditText={onEditText}
              onCancelEdit={onCancelEdit}
              onSave={onSave}
              onCopy={onCopy}
              onDelete={onDelete}
            />
          )}
        />
      )}
    </section>
  );
}
