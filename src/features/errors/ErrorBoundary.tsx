import { Component, type ErrorInfo, type ReactNode } from 'react';
import { reportRenderCrash } from './crash';
import { reportUiError } from './report';
import { CrashScreen } from './CrashScreen';

interface Props {
  children: ReactNode;
}

interface State {
  error: unknown;
  hasError: boolean;
}

/** The outermost element: a render crash anywhere shows the crash screen. */
export class ErrorBoundary extends Component<Props, State> {
  state: State = { error: null, hasError: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, hasError: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    const componentStack = info.componentStack ?? '';
    console.error('[ErrorBoundary]', error, componentStack);
    const err = error as { message?: unknown; stack?: unknown } | null;
    void reportUiError({
      message: typeof err?.message === 'string' ? err.message : String(error),
      stack: typeof err?.stack === 'string' ? err.stack : null,
      eventType: 'crash',
      severity: 'fatal',
      context: { source: 'ErrorBoundary', componentStack: componentStack.slice(0, 4000) },
    });
    void reportRenderCrash(error, { componentStack });
  }

  private retry = () => this.setState({ error: null, hasError: false });

  render(): ReactNode {
    if (this.state.hasError) {
      return <CrashScreen error={this.state.error} onRetry={this.retry} onReload={() => window.location.reload()} />;
    }
    return this.props.children;
  }
}
