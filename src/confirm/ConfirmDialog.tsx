import { useEffect, useRef } from 'react';
import { useConfirmStore } from './store';
import './confirm.css';

export function ConfirmDialog() {
  const request = useConfirmStore((s) => s.request);
  const answer = useConfirmStore((s) => s.answer);
  const cancelRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (request) cancelRef.current?.focus();
  }, [request]);

  if (!request) return null;
  const danger = request.isDangerous;
  return (
    <div className="confirm-backdrop" data-testid="confirm-backdrop" onClick={() => answer(false)}>
      <div
        className="confirm"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="confirm-title"
        aria-describedby="confirm-message"
        onClick={(e) => e.stopPropagation()}
      >
        <svg className={`confirm__icon${danger ? ' confirm__icon--danger' : ''}`} viewBox="0 0 24 24" aria-hidden="true">
          <path d="M12 9v4M12 16.5v.5M10.3 3.9L2.4 18a2 2 0 001.7 3h15.8a2 2 0 001.7-3L13.7 3.9a2 2 0 00-3.4 0z" />
        </svg>
        <h2 id="confirm-title" className="confirm__title">{request.title}</h2>
        <p id="confirm-message" className="confirm__message">{request.message}</p>
        <div className="confirm__actions">
          <button ref={cancelRef} type="button" className="confirm__button" onClick={() => answer(false)}>
            {request.cancelLabel}
          </button>
          <button
            type="button"
            className={`confirm__button confirm__button--primary${danger ? ' confirm__button--danger' : ''}`}
            onClick={() => answer(true)}
          >
            {request.confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
