// "Check answers": the AI looks over what the bot typed into forms; the user resolves each flag.
import { useState } from 'react';
import { EmptyState } from '../../shared/components/EmptyState';
import { useOpenDraft } from '../../shared/components/draft';
import { KeptFacts, LoadFailed, LoadingCards } from '../../shared/components/ReadState';
import { PageHeader } from '../../shared/components/QaParts';
import { confirmAction } from '../../shared/confirm/store';
import { useAnswerCheck, type FlaggedAnswer } from '../../shared/domain/answerCheck';
import { useHour12 } from '../../shared/stores/clock';
import { toastFailure } from '../../shared/toasts/failure';
import { addToast } from '../../shared/toasts/store';
import { useCheckChanges } from './api';
import { RESOLUTION_TOASTS, showFigures, statusLine, type Resolution } from './check';
import { FlaggedCard } from './FlaggedCard';
import './assistant.css';

const NO_TEXT = { text: '' };
const editForm = (item: FlaggedAnswer) => ({ text: item.suggestedAnswer || item.answer });

export default function CheckAnswersPage() {
  const hour12 = useHour12();
  const check = useAnswerCheck();
  const { run, resolve } = useCheckChanges();
  const [resolving, setResolving] = useState<ReadonlySet<string>>(new Set());
  const data = check.data;
  // The answer open for editing follows the newest check of it where the user left it.
  const editing = useOpenDraft(data?.items, editForm, NO_TEXT, { question: false });
  const running = data?.status.running ?? false;

  const start = () =>
    run.mutate(undefined, {
      onSuccess: (answer) => {
        if (answer?.started === true) addToast('success', 'Checking your answers — this takes a few minutes.');
        else addToast('info', 'A check is already running.');
      },
      onError: (e) => toastFailure('start the check', e),
    });

  const mark = (id: string, on: boolean) =>
    setResolving((s) => {
      const next = new Set(s);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });

  const send = (item: FlaggedAnswer, action: Resolution, answer?: string) => {
    mark(item.id, true);
    // The item's own flag is cleared whether or not this screen is still shown.
    resolve
      .mutateAsync({ id: item.id, action, answer })
      .then(() => {
        addToast('success', RESOLUTION_TOASTS[action]);
        if (action === 'edit') editing.close(item.id);
      })
      .catch((e: unknown) => toastFailure('save', e))
      .finally(() => mark(item.id, false));
  };

  const saveEdit = (item: FlaggedAnswer, text: string) => {
    if (text.trim() === '') {
      addToast('error', 'An answer cannot be empty.');
      return;
    }
    send(item, 'edit', text);
  };

  const forget = async (item: FlaggedAnswer) => {
    const ok = await confirmAction({
      title: 'Forget this answer?',
      message: 'The next form that asks this question will get a fresh answer from the AI.',
      confirmLabel: 'Forget it',
      isDangerous: true,
    });
    if (ok) send(item, 'forget');
  };

  return (
    <section className="page qa-page" aria-labelledby="check-title">
      <PageHeader
        id="check-title"
        title="Check my answers"
        subtitle="The AI looks over what the bot typed into forms and flags anything that doesn't fit your records."
      >
        <button type="button" className="button button-primary" disabled={running || run.isPending} onClick={start}>
          {running || run.isPending ? 'Checking…' : 'Check my answers'}
        </button>
      </PageHeader>
      <KeptFacts facts={[{ what: 'the answer check', read: check }]} />

      {data && (
        <p className="qa-status" role="status">
          {statusLine(data, hour12)}
        </p>
      )}

      {data && showFigures(data) && (
        <dl className="qa-figures">
          <div className="qa-figure qa-figure--clay">
            <dt>Looks wrong</dt>
            <dd>{data.counts.wrong}</dd>
          </div>
          <div className="qa-figure qa-figure--amber">
            <dt>Worth a look</dt>
            <dd>{data.counts.check}</dd>
          </div>
          <div className="qa-figure">
            <dt>Not checked yet</dt>
            <dd>{data.counts.pending}</dd>
          </div>
        </dl>
      )}

      {check.isPending ? (
        <LoadingCards what="the answer check" count={3} />
      ) : !data ? (
        <LoadFailed what="the answer check" error={check.error} onRetry={() => void check.refetch()} />
      ) : data.items.length === 0 ? (
        data.counts.reviewed > 0 ? (
          <EmptyState title="Nothing to fix." text="Every answer checked so far fits your records." />
        ) : (
          <EmptyState title="Not checked yet." text={'Press "Check my answers", or wait for your next run to finish.'} />
        )
      ) : (
        <ul className="qa-list qa-list--plain" aria-label="Flagged answers">
          {data.items.map((item) => (
            <li key={item.id}>
              <FlaggedCard
                item={item}
                busy={resolving.has(item.id)}
                editText={editing.openId === item.id ? editing.values.text : null}
                onUseSuggestion={() => send(item, 'accept_suggestion')}
                onEdit={() => editing.open(item)}
                onEditText={(text) => editing.update({ text })}
                onCancelEdit={() => editing.close()}
                onSaveEdit={(text) => saveEdit(item, text)}
                onKeep={() => send(item, 'keep')}
                onForget={() => forget(item)}
              />
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
