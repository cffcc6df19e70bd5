import { useDeferredValue, useMemo, useRef, useState } from 'react';
import { EmptyState } from '../../shared/components/EmptyState';
import { dataOf, QueryFailed, readFailed, viewOf } from '../../shared/components/ReadState';
import { failureTextOrUnknown } from '../../shared/api/errorText';
import { useApplications } from '../../shared/domain/jobs';
import { useSetOutcome } from '../../shared/domain/outcomeChange';
import { funnelSteps, type StageId } from '../../shared/domain/pipeline';
import { addToast } from '../../shared/toasts/store';
import { openPosting } from '../../shared/domain/openPosting';
import { boardView, dropTarget, moveToast } from './board';
import { FunnelStrip } from './FunnelStrip';
import { PipelineBoard, type BoardHandle } from './PipelineBoard';
import { ReplyReading } from './ReplyReading';
import './pipeline.css';

const NO_RECORDS: never[] = [];

export default function PipelinePage() {
  const list = useApplications();
  const setOutcome = useSetOutcome();
  const [filter, setFilter] = useState('');
  const board = useRef<BoardHandle>(null);
  const listView = viewOf(list);
  // No cards from a list not read: the board below shows its loading or failure instead.
  const records = dataOf(listView) ?? NO_RECORDS;
  // The board draws in an interruptible render, so a large list never holds the page up.
  const drawn = useDeferredValue(records);
  const view = useMemo(() => boardView(drawn, filter), [drawn, filter]);
  const loading = list.isPending || (drawn.length === 0 && records.length > 0);
  const steps = useMemo(() => funnelSteps(view.completed), [view.completed]);

  const move = (id: string, stage: StageId) => {
    const target = dropTarget(records, id, stage);
    if (!target) return;
    setOutcome.mutateAsync({ id, outcome: target.outcome }).then(
      () => addToast('success', moveToast(target)),
      (err) => addToast('error', `Couldn't move the card: ${failureTextOrUnknown(err)}`),
    );
  };

  return (
    <div className="pipeline-page">
      <header className="pipeline-header">
        <h1 className="pipeline-title">Pipeline</h1>
        <p className="pipeline-subtitle">Every application you&apos;ve sent, from first apply to signed offer. Drag a card to update where it stands.</p>
      </header>
      <ReplyReading />
      {loading ? (
        <div className="pipeline-placeholders" role="status" aria-label="Loading applications" data-read-state="loading">
          {Array.from({ length: 4 }, (_, i) => (
            <div key={i} className="pipeline-placeholder" />
          ))}
        </div>
      ) : readFailed(list) ? (
        <QueryFailed what="the applications" query={list} />
      ) : view.completed.length === 0 ? (
        <>
          <QueryFailed what="the applications" query={list} />
          <EmptyState
            title="No applications yet."
            text="Once Corvane applies to jobs, they land here so you can track every reply, interview, and offer in one place."
          />
        </>
      ) : (
        <>
          {/* Cards and counts kept after a failed re-read: marked as last read. */}
          <QueryFailed what="the applications" query={list} />
          <FunnelStrip steps={steps} onJump={(id) => board.current?.jumpTo(id)} />
          <div className="pipeline-filter">
            <input
              type="search"
              spellCheck={false}
              placeholder="Filter by company, role, or platform"
              aria-label="Filter by company, role, or platform"
              value={filter}
              onChange={(e) => setFilter(e.target.value)}
            />
            {filter && (
              <button type="button" className="icon-button" aria-label="Clear filter" onClick={() => setFilter('')}>
                ✕
              </button>
            )}
            {filter.trim() && (
              <span className="pipeline-filter__count">
                {view.shown} of {view.completed.length} shown
              </span>
            )}
          </div>
          <PipelineBoard ref={board} columns={view.columns} onMove={move} onOpen={openPosting} />
        </>
      )}
    </div>
  );
}
