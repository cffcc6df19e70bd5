import { useRef } from 'react';
import { Modal } from './Modal';
import { useConfirmStore } from '../confirm/store';
import './confirm.css';

export function ConfirmDialog() {
  const request = useConfirmStore((s) => s.request);
  const answer = useConfirmStore((s) => s.answer);
  const cancelRef = useRef<HTMLButtonElement>(null);

  const danger = request?.isDangerous ?? false;
  return (
    <Modal
      open={request !== null}
      onClose={() => answer(false)}
      closeOnBackdrop
      role="alertdialog"
      labelledBy="confirm-title"
      describedBy="confirm-message"
      initialFocus={cancelRef}
      className="confirm"
      backdropClassName="confirm-backdrop"
    >
      {request && (
        <>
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
        </>
      )}
    </Modal>
  );
}
