import './crash.css';

interface Props {
  error: unknown;
  onRetry: () => void;
  onReload: () => void;
}

function messageOf(error: unknown): string {
  const m = (error as { message?: unknown } | null)?.message;
  return typeof m === 'string' ? m : String(error);
}

export function CrashScreen({ error, onRetry, onReload }: Props) {
  return (
    <main className="crash" role="alert">
      <div className="crash__card">
        <p className="crash__kicker">Something broke</p>
        <h1 className="crash__title">The interface hit a snag.</h1>
        <p className="crash__text">
          Your data is safe — only the screen crashed. You can reload the window or try going back.
        </p>
        <pre className="crash__error">{messageOf(error)}</pre>
        <div className="crash__actions">
          <button type="button" className="crash__button crash__button--primary" onClick={onReload}>
            Reload
          </button>
          <button type="button" className="crash__button" onClick={onRetry}>
            Try again
          </button>
        </div>
      </div>
    </main>
  );
}
