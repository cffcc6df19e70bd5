import { useEffect, useState, type CSSProperties } from 'react';
import { STRIP_STATES, stripLine, stripState, type StripFacts } from './strip';

export interface ReplyStripProps {
  readingOn: boolean;
  facts: StripFacts;
  waitingForGoogle: boolean;
  connecting: boolean;
  onCheck: () => void;
  onConnect: () => void;
}

const REFRESH_MS = 15_000;

/** Whether job-reply e-mail is being read, and the way to start or run it. */
export function ReplyStrip({ readingOn, facts, waitingForGoogle, connecting, onCheck, onConnect }: ReplyStripProps) {
  // The times count from when the line is drawn; the timer only draws it again.
  const [, redraw] = useState(0);
  useEffect(() => {
    const t = setInterval(() => redraw((n) => n + 1), REFRESH_MS);
    return () => clearInterval(t);
  }, []);
  const now = new Date();
  const state = stripState(readingOn, facts.lastError);
  const look = STRIP_STATES[state];

  return (
    <section className={`reply-strip reply-strip--${state}`} style={{ '--strip': `var(${look.colour})` } as CSSProperties} aria-label="Job replies">
      <span className="reply-strip__dot" aria-hidden="true" />
      <div className="reply-strip__text">
        <strong className="reply-strip__state">{look.label}</strong>
        {readingOn ? (
          <>
            <span className="reply-strip__line">{stripLine(facts, now)}</span>
            {facts.lastError && <span className="reply-strip__error">{facts.lastError}</span>}
          </>
        ) : (
          <span className="reply-strip__line">Let rejections, interview invites and offers move these cards for you.</span>
        )}
      </div>
      {readingOn ? (
        <button type="button" className="button" disabled={facts.checking} onClick={onCheck}>
          {facts.checking && <span className="spinner reply-strip__spinner" aria-hidden="true" />}
          Check now
        </button>
      ) : (
        <button type="button" className="button button-primary" disabled={connecting} onClick={onConnect}>
          {waitingForGoogle ? 'Waiting for Google…' : 'Connect Gmail'}
        </button>
      )}
    </section>
  );
}
