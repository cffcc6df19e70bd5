import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Modal } from '../../shared/components/Modal';
import { ThemeSwitch } from '../../shared/components/ThemeSwitch';
import { invoke } from '../../shared/desktop/core';
import { Markdown } from './Markdown';
import { AGREEMENT_MARKDOWN, AGREEMENT_VERSION } from './agreementText';
import { recordAcceptance } from './acceptance';

/** How close to the end the body must be scrolled before "I accept" unlocks. */
export const SCROLL_END_SLACK_PX = 24;

type Props =
  | { mode: 'accept'; onAccepted: () => void }
  | { mode: 'review'; onClose: () => void };

export function isScrolledToEnd(el: { scrollHeight: number; scrollTop: number; clientHeight: number }): boolean {
  return el.scrollHeight - el.scrollTop - el.clientHeight <= SCROLL_END_SLACK_PX;
}

async function declineAndQuit(): Promise<void> {
  try {
    await invoke('exit_app');
  } catch {
    window.close();
  }
}

export function AgreementDialog(props: Props) {
  const accepting = props.mode === 'accept';
  const bodyRef = useRef<HTMLDivElement>(null);
  const [scrolledThrough, setScrolledThrough] = useState(false);

  const check = useCallback(() => {
    const el = bodyRef.current;
    if (el && isScrolledToEnd(el)) setScrolledThrough(true);
  }, []);

  // A text that fits without scrolling counts as read.
  useLayoutEffect(() => {
    if (accepting) check();
  }, [accepting, check]);

  useEffect(() => {
    if (!accepting) return;
    window.addEventListener('resize', check);
    return () => window.removeEventListener('resize', check);
  }, [accepting, check]);

  const onAccept = () => {
    if (!scrolledThrough || props.mode !== 'accept') return;
    recordAcceptance();
    props.onAccepted();
  };

  return (
    // The gate cannot be dismissed; the read-only copy closes with Escape too.
    <Modal
      open
      onClose={accepting ? undefined : props.onClose}
      labelledBy="agreement-title"
      initialFocus={bodyRef}
      className="agreement-dialog"
      backdropClassName="agreement-backdrop"
    >
      <header className="agreement-header">
        <div>
          <h1 id="agreement-title" className="agreement-title">
            {accepting ? 'Corvane End User License Agreement' : 'End User License Agreement'}
          </h1>
          {accepting && <div className="agreement-version">Version {AGREEMENT_VERSION}</div>}
        </div>
        {accepting && <ThemeSwitch />}
      </header>
      <div
        className="agreement-body"
        ref={bodyRef}
        onScroll={accepting ? check : undefined}
        tabIndex={0}
        data-testid="agreement-body"
      >
        <Markdown source={AGREEMENT_MARKDOWN} />
      </div>
      <footer className="agreement-footer">
        {props.mode === 'accept' ? (
          <>
            <span className="agreement-hint" aria-live="polite">
              {scrolledThrough ? 'Scroll-through complete.' : 'Scroll to the end to enable Accept.'}
            </span>
            <div className="agreement-actions">
              <button type="button" className="button button-ghost" onClick={() => void declineAndQuit()}>
                Decline &amp; quit
              </button>
              <button type="button" className="button button-primary" disabled={!scrolledThrough} onClick={onAccept}>
                I accept
              </button>
            </div>
          </>
        ) : (
          <>
            <span className="agreement-hint">Read-only. You accepted version {AGREEMENT_VERSION}.</span>
            <div className="agreement-actions">
              <button type="button" className="button button-primary" onClick={props.onClose}>
                Close
              </button>
            </div>
          </>
        )}
      </footer>
    </Modal>
  );
}
