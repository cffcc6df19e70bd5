// "Live helper": question-and-answer pairs written by hand for applications the bot
// cannot reach, with exports and copying to the clipboard.
import { useMemo, useState } from 'react';
import { copyAndSay, saveTextFile } from '../../shared/components/fileSave';
import { EmptyState } from '../../shared/components/EmptyState';
import { KeptFacts, LoadFailed, LoadingCards, readFailed } from '../../shared/components/ReadState';
import { PageHeader } from '../../shared/components/QaParts';
import { confirmAction } from '../../shared/confirm/store';
import { useDraft, useKeptPlaces } from '../../shared/components/draft';
import { RemovedElsewhere } from '../../shared/components/RemovedElsewhere';
import { readFresh } from '../../shared/query/fresh';
import { isNotFound } from '../../shared/api/errorText';
import { useQueryClient } from '@tanstack/react-query';
import { toastFailure } from '../../shared/toasts/failure';
import { addToast } from '../../shared/toasts/store';
import { helperQuery, useHelperChanges, useHelperPairs } from './api';
import { utcDateStamp } from './format';
import {
  copiedText,
  EXPORTS,
  exportedText,
  helperCounts,
  helperExportName,
  isBlankPair,
  newPair,
  pairLabel,
  pairsById,
  pairsInOrder,
  toClipboardText,
  withoutBlankNew,
  withoutPair,
  type ExportKind,
  type HelperPair,
  type Pairs,
} from './helper';
import { ExportMenu } from './ExportMenu';
import { PairCard } from './PairCard';
import './assistant.css';

const NO_PAIRS: Pairs = {};

export default function LiveHelperPage() {
  const query = useHelperPairs();
  const { create, update, remove } = useHelperChanges();
  // One form over the saved pairs: each pair follows the newest list where the user left it.
  const client = useQueryClient();
  const stored = useMemo(() => (query.data ? pairsById(query.data) : undefined), [query.data]);
  // A pair's update writes it whole: a save reads the pairs again and sends the user's changes over them.
  const draft = useDraft<Pairs>(stored, NO_PAIRS, {
    normal: withoutBlankNew,
    reread: async () => pairsById(await readFresh(client, helperQuery)),
  });
  const ids = useMemo(() => query.data?.map((p) => p.id), [query.data]);
  // A pair removed elsewhere that the user changed stays where it stood.
  const order = useKeptPlaces(ids, Object.keys(draft.values));
  const pairs = pairsInOrder(query.data && order.map((id) => ({ id })), draft.values);
  const removed = new Set<string>(draft.removed);
  const [openId, setOpenId] = useState<string | null>(null);
  // Saved pairs changed here and not saved yet: what is on screen is not what the backend holds.
  const changed = new Set(draft.changed as string[]);
  const unsaved = (pair: HelperPair) => changed.has(pair.id);

  const loading = query.isPending;
  const calling = [create, update, remove].some((call) => call.running.length > 0);

  const edit = (pair: HelperPair, patch: Partial<HelperPair>) =>
    draft.update((all) => ({ ...all, [pair.id]: { ...all[pair.id], ...patch } }));

  const add = () => {
    const pair = newPair(new Date(), new Set(pairs.map((p) => p.id)));
    draft.update((all) => ({ ...all, [pair.id]: pair }));
    setOpenId(pair.id);
  };

  const save = async (pair: HelperPair) => {
    if (isBlankPair(pair)) {
      addToast('error', 'Add a question or answer before saving.');
      return;
    }
    setOpenId(null);
    // A refused save opens the pair again with what was typed, unless another pair is open by now.
    const reopen = () => setOpenId((open) => open ?? pair.id);
    const done = {
      onError: (e: unknown) => {
        reopen();
        toastFailure('save', e);
      },
    };
    if (pair.saved) {
      let sent: HelperPair | undefined;
      try {
        const now = await draft.fresh();
        // Removed elsewhere meanwhile: the card says so, and nothing is sent.
        sent = now.removed.has(pair.id) ? undefined : now.values[pair.id];
      } catch (e) {
        return done.onError(e);
      }
      if (!sent) return reopen();
      const saving = sent;
      update.mutate(saving, {
        onError: (e) => {
          reopen();
          if (!isNotFound(e)) return toastFailure('save', e);
          // Gone since the list was read: said on the card; the list reads again.
          draft.gone(pair.id);
          void client.invalidateQueries({ queryKey: helperQuery.queryKey });
        },
        // A change made while the call ran is still not saved.
        onSuccess: () => {
          draft.markSaved({ [pair.id]: saving });
          addToast('success', 'Saved.');
        },
      });
    } else {
      create.mutate(pair, {
        ...done,
        onSuccess: (id) => {
          // Saved under the id the backend named (or, until the list names it, the one it had).
          const created = { ...pair, saved: true, ...(id !== null ? { id } : {}) };
          draft.update((all) => ({ ...withoutPair(all, pair.id), [created.id]: { ...all[pair.id], id: created.id, saved: true } }));
          draft.markSaved({ [created.id]: created });
          addToast('success', 'Saved.');
        },
      });
    }
  };

  /** Closes the editor; a saved pair gets back what the backend holds, a new one keeps what was typed. */
  const cancel = (pair: HelperPair) => {
    setOpenId(null);
    if (pair.saved) draft.revert(pair.id);
  };

  const drop = async (pair: HelperPair) => {
    if (!pair.saved) {
      draft.update((all) => withoutPair(all, pair.id));
      return;
    }
    const label = pairLabel(pair.question);
    const ok = await confirmAction({
      title: `Remove ${label}?`,
      message: 'This deletes the saved answer from your library.',
      confirmLabel: 'Remove',
      isDangerous: true,
    });
    if (!ok) return;
    draft.update((all) => withoutPair(all, pair.id));
    if (openId === pair.id) setOpenId(null);
    remove.mutate(pair.id, {
      onSuccess: () => addToast('success', `Removed ${label}.`),
      onError: (e) => {
        // Removed elsewhere already: what the user asked for is so.
        if (isNotFound(e)) return addToast('success', `Removed ${label}.`);
        // Back in its place: the list's order puts it there.
        draft.update((all) => ({ ...all, [pair.id]: pair }));
        toastFailure(`remove ${label}`, e);
      },
    });
  };

  const exportAs = (kind: ExportKind) => {
    const { type, build } = EXPORTS[kind];
    saveTextFile(helperExportName(utcDateStamp(), kind), type, build(pairs));
    addToast('success', exportedText(pairs.length, kind));
  };

  const copyAll = async () => {
    await copyAndSay(toClipboardText(pairs), copiedText(pairs.length));
  };

  return (
    <section className="page qa-page" aria-labelledby="helper-title">
      <PageHeader
        id="helper-title"
        title="Live helper"
        subtitle="Applying somewhere the bot can't reach? Paste the question, get a draft answer in your voice."
      >
        <ExportMenu disabled={loading || calling || pairs.length === 0} onExport={exportAs} onCopy={copyAll} />
        <button type="button" className="button button-primary" onClick={add}>
          Add Q&amp;A
        </button>
      </PageHeader>
      <KeptFacts facts={[{ what: 'your questions and answers', read: query }]} />

      <div className="notice notice-sky">
        These answers are separate from the AI cache. Write them once, and the bot will reuse them word-for-word when the same
        question appears.
      </div>

      {loading ? (
        <LoadingCards what="your answers" count={3} />
      ) : readFailed(query) && pairs.length === 0 ? (
        <LoadFailed what="your questions and answers" error={query.error} onRetry={() => void query.refetch()} />
      ) : pairs.length === 0 ? (
        <EmptyState title="An empty library." text="Every application starts this way. Add your first question and answer.">
          <button type="button" className="button button-primary" onClick={add}>
            Add Q&amp;A
          </button>
        </EmptyState>
      ) : (
        <>
          <ul className="qa-list qa-list--plain" aria-label="Your questions and answers">
            {pairs.map((pair) => (
              <li key={pair.id}>
                {removed.has(pair.id) && (
                  <RemovedElsewhere
                    onRestore={() => {
                      // Added again: a new pair, created on save.
                      draft.restore(pair.id);
                      edit(pair, { saved: false });
                    }}
                    onDiscard={() => draft.discard(pair.id)}
                  />
                )}
                <PairCard
                  pair={pair}
                  changed={pair.saved && changed.has(pair.id)}
                  unsaved={unsaved(pair)}
                  open={openId === pair.id}
                  onOpen={() => setOpenId(pair.id)}
                  onChange={(patch) => edit(pair, patch)}
                  onSave={() => void save(pair)}
                  onCancel={() => cancel(pair)}
                  onDelete={() => drop(pair)}
                />
              </li>
            ))}
          </ul>
          <p className="qa-muted helper-counts">{helperCounts(pairs)}</p>
        </>
      )}
    </section>
  );
}
