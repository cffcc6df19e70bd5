import { useNavigate, useRouteError } from 'react-router-dom';

function describe(error: unknown): { message: string; stack: string } {
  if (error instanceof Error) return { message: error.message, stack: error.stack ?? '' };
  if (error && typeof error === 'object') {
    const e = error as { status?: unknown; statusText?: unknown; data?: unknown; message?: unknown };
    if (typeof e.message === 'string') return { message: e.message, stack: '' };
    if (typeof e.status === 'number') return { message: `${e.status} ${String(e.statusText ?? '')}`.trim(), stack: '' };
  }
  return { message: String(error), stack: '' };
}

export function RouteError() {
  const error = useRouteError();
  const navigate = useNavigate();
  const { message, stack } = describe(error);
  return (
    <section className="route-message" role="alert">
      <h1 className="route-message-title">Something broke.</h1>
      <p>
        The page hit an error before it could render. The details below may help — or just head back to the Dashboard
        and try again.
      </p>
      <div className="route-message-actions">
        <button type="button" className="button button-primary" onClick={() => navigate('/')}>
          Back to Dashboard
        </button>
        <button type="button" className="button" onClick={() => window.location.reload()}>
          Reload
        </button>
      </div>
      <details className="route-error-details">
        <summary>Error details</summary>
        <pre className="mono-block">{stack && !stack.includes(message) ? `${message}\n\n${stack}` : stack || message}</pre>
      </details>
    </section>
  );
}

/** Hands a failure of the layout itself to the outermost error boundary. */
export function RethrowRouteError(): never {
  throw useRouteError();
}
