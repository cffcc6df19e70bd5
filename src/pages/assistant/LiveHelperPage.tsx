// "Live helper": question-and-answer pairs written by hand for applications the bot
// cannot reach, with exports and copying to the clipboard.
import { useRef, useState } from 'react';
import { copyAndSay, saveTextFile } from '../../shared/components/fileSave';
import { EmptyState } from '../../shared/components/EmptyState';
import { LoadFailed, readFailed, LoadingCards } from '../../shared/components/ReadState';
import { PageHeader } from '../../shared/components/QaParts';
import { confirmAction } from '../../shared/confirm/store';
import { useLeaveGuard } from '../../shared/components/useLeaveGuard';
import { toastFailure } from '../../shared/toasts/failure';
import { addToast } from '../../shared/toasts/store';
import { useHelperChanges, useHelperPairs } from './api';
import { utcDateStamp } from './format';
import {
  copiedText,
  EXPORTS,
  exportedText,
  helperCounts,
  helperExportName,
  isBlankPair,
  mergeFetched,
  newPair,
  pairLabel,
  sameText,
  toClipboardText,
  type ExportKind,
  type HelperPair,
} from './helper';
import { ExportMenu } from './ExportMenu';
import { PairCard } from './PairCard';
import './assistant.css';

/** The list with `pair` back at `index`, unless it is there already. */
function putBack(list: readonly HelperPair[], pair: HelperPair, index: number): HelperPair[] {
  if (list.some((p) => p.id === pair.id)) return [...list];
  const next = [...list];
  next.splice(Math.min(index, next.length), 0, pair);
  return next;
}

export default function LiveHelperPage() {
  const query = useHelperPairs();
  const { create, update, remove } = useHelperChanges();
  const [pairs, setPairs] = useState<HelperPair[]>([]);
  const pairsRef = useRef(pairs);
  pairsRef.current = pairs;
  const [openId, setOpenId] = useState<string | null>(null);
  // Saved pairs changed here and not saved yet: what is on screen is not what the backend holds.
  const [edited, setEdited] = useState<ReadonlySet<string>>(new Set());
  const markEdited = (id: string, on: boolean) =>
    setEdited((ids) => {
      if (ids.has(id) === on) return ids;
      const next = new Set(ids);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });

  // Each list the backend gives replaces the saved pairs on screen, before it is drawn,
  // except those changed here and not saved; a pair gone from the list takes its mark along.
  const [mergedFrom, setMergedFrom] = useState<HelperPair[] | undefined>(undefined);
  // What the backend holds of each saved pair: the last list, and the pairs saved since.
  const stored = useRef(new Map<string, HelperPair>());
  if (query.data && query.data !== mergedFrom) {
    const listed = new Set(query.data.map((p) => p.id));
    const kept = new Set([...edited].filter((id) => listed.has(id)));
    setMergedFrom(query.data);
    setPairs((onScreen) => mergeFetched(onScreen, query.data, kept));
    setEdited(kept);
    stored.current = new Map(query.data.map((p) => [p.id, p]));
  }
  const unsaved = (pair: HelperPair) => edited.has(pair.id) || (!pair.saved && !isBlankPair(pair));
  useLeaveGuard(pairs.some(unsaved));

  const loading = query.isPending;
  const calling = [create, update, remove].some((call) => call.running.length > 0);

  const change = (id: string, patch: Partial<HelperPair>) =>
    setPairs((list) => list.map((p) => (p.id === id ? { ...p, ...patch } : p)));

  const edit = (pair: HelperPair, patch: Partial<HelperPair>) => {
    change(pair.id, patch);
    if (pair.saved) markEdited(pair.id, true);
  };

  const add = () => {
    const pair = newPair(new Date(), new Set(pairs.map((p) => p.id)));
    setPairs((list) => [...list, pair]);
    setOpenId(pair.id);
  };

  const save = (pair: HelperPair) => {
    if (isBlankPair(pair)) {
      addToast('error', 'Add a question or answer before saving.');
      return;
    }
    setOpenId(null);
    // A refused save opens the pair again with what was typed, unless another pair is open by now.
    const done = {
      onError: (e: unknown) => {
        setOpenId((open) => open ?? pair.id);
        toastFailure('save', e);
      },
    };
    if (pair.saved) {
      update.mutate(pair, {
        ...done,
        onSuccess: () => {
          stored.current.set(pair.id, pair);
          // A change made while the call ran is still not saved.
          const now = pairsRef.current.find((p) => p.id === pair.id);
          if (!now || sameText(now, pair)) markEdited(pair.id, false);
          addToast('success', 'Saved.');
        },
      });
    } else {
      create.mutate(pair, {
        ...done,
        onSuccess: (id) => {
          const created = { ...pair, saved: true, ...(id !== null ? { id } : {}) };
          stored.current.set(created.id, created);
          change(pair.id, { saved: true, ...(id !== null ? { id } : {}) });
          addToast('success', 'Saved.');
        },
      });
    }
  };

  /** Closes the editor; a saved pair gets back what the backend holds, a new one keeps what was typed. */
  const cancel = (pair: HelperPair) => {
    setOpenId(null);
    const kept = pair.saved ? stored.current.get(pair.id) : undefined;
    if (!kept) return;
    setPairs((list) => list.map((p) => (p.id === pair.id ? kept : p)));
    markEdited(pair.id, false);
  };

  const drop = async (pair: HelperPair) => {
    if (!pair.saved) {
      setPairs((list) => list.filter((p) => p.id !== pair.id));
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
    const index = pairs.findIndex((p) => p.id === pair.id);
    setPairs((list) => list.filter((p) => p.id !== pair.id));
    if (openId === pair.id) setOpenId(null);
    remove.mutate(pair.id, {
      onSuccess: () => {
        markEdited(pair.id, false);
        addToast('success', `Removed ${label}.`);
      },
      onError: (e) => {
        setPairs((list) => putBack(list, pair, index));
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
                <PairCard
                  pair={pair}
                  changed={edited.has(pair.id)}
                  unsaved={unsaved(pair)}
                  open={openId === pair.id}
                  onOpen={() => setOpenId(pair.id)}
                  onChange={(patch) => edit(pair, patch)}
                  onSave={() => save(pair)}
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
