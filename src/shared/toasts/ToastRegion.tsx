import { MAX_TOASTS, TOAST_MS, useToastStore, type Toast, type ToastType } from './store';
import './toasts.css';

const ICON_PATHS: Record<ToastType, string> = {
  success: 'M5 12.5l4.5 4.5L19 7.5',
  error: 'M12 7v6M12 16.5v.5M12 3a9 9 0 100 18 9 9 0 000-18z',
  warning: 'M12 9v4M12 16.5v.5M10.3 3.9L2.4 18a2 2 0 001.7 3h15.8a2 2 0 001.7-3L13.7 3.9a2 2 0 00-3.4 0z',
  info: 'M12 11v6M12 7.5v.5M12 3a9 9 0 100 18 9 9 0 000-18z',
};

function ToastItem({ toast, onDismiss }: { toast: Toast; onDismiss: (id: string) => void }) {
  const isError = toast.type === 'error';
  return (
    <div
      className={`toast toast--${toast.type}`}
      role={isError ? 'alert' : 'status'}
      data-testid="toast"
      data-type={toast.type}
    >
      <svg className="toast__icon" viewBox="0 0 24 24" aria-hidden="true">
        <path d={ICON_PATHS[toast.type]} />
      </svg>
      <p className="toast__message">{toast.message}</p>
      <button type="button" className="toast__close" aria-label="Dismiss" onClick={() => onDismiss(toast.id)}>
        <svg viewBox="0 0 24 24" aria-hidden="true">
          <path d="M6 6l12 12M18 6L6 18" />
        </svg>
      </button>
      {!isError && (
        <span className="toast__timer" style={{ animationDuration: `${TOAST_MS}ms` }} aria-hidden="true" />
      )}
    </div>
  );
}

/** The toast region: the five newest toasts, newest on top. */
export function ToastRegion() {
  const toasts = useToastStore((s) => s.toasts);
  const removeToast = useToastStore((s) => s.removeToast);
  const shown = toasts.slice(-MAX_TOASTS).reverse();
  return (
    <section className="toast-region" aria-label="Notifications" aria-live="polite">
      {shown.map((t) => (
        <ToastItem key={`${t.id}:${t.repeats}`} toast={t} onDismiss={removeToast} />
      ))}
    </section>
  );
}
