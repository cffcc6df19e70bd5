import { invoke } from '../../shared/desktop/core';
import { copyText } from '../../shared/components/fileSave';
import { toastFailure } from '../../shared/toasts/failure';
import { addToast } from '../../shared/toasts/store';
import { diagnosticsText, LOG_STATUS_SENTENCES, type BackendDiagnostics, type FatalState, type LogStatus } from './diagnostics';
import { dismissFatal, markRetrying, useBackendLifecycle } from './lifecycle';

const TITLES = { failed: 'Backend failed to start', died: 'Backend stopped responding' } as const;

const EXPLANATIONS = {
  failed:
    "Corvane couldn't start its background service, so nothing else can run. The service's own output is below — that's what tells us why.",
  died: 'The background service that runs your automations exited unexpectedly. Any in-flight jobs were interrupted.',
} as const;

async function retry(): Promise<void> {
  if (useBackendLifecycle.getState().retrying) return;
  markRetrying(true);
  try {
    await invoke('retry_backend_spawn');
    addToast('info', 'Starting the background service again…');
  } catch (error) {
    toastFailure('retry', error);
  } finally {
    markRetrying(false);
  }
}

async function copyDiagnostics(fatal: FatalState, diagnostics: BackendDiagnostics | null): Promise<void> {
  try {
    await copyText(diagnosticsText(fatal, diagnostics));
    addToast('success', 'Diagnostics copied — paste them into a message.');
  } catch (error) {
    toastFailure('copy', error);
  }
}

async function openLogs(path: string): Promise<void> {
  try {
    await invoke('open_folder', { path });
  } catch (error) {
    toastFailure('open the folder', error);
  }
}

async function relaunch(): Promise<void> {
  try {
    await invoke('restart_app');
  } catch {
    window.location.reload();
  }
}

function LogSection({ diagnostics }: { diagnostics: BackendDiagnostics }) {
  const status = diagnostics.log_status as LogStatus;
  const sentence = LOG_STATUS_SENTENCES[status] ?? LOG_STATUS_SENTENCES.unreadable;
  return (
    <div className="fatal-log">
      <p>{sentence}</p>
      {status === 'present' && (
        <pre className="mono-block fatal-log-tail" tabIndex={0}>
          {diagnostics.log_tail}
        </pre>
      )}
    </div>
  );
}

export function FatalScreen({ fatal }: { fatal: FatalState }) {
  const diagnostics = useBackendLifecycle((s) => s.diagnostics);
  const retrying = useBackendLifecycle((s) => s.retrying);
  return (
    <main className="whole-screen fatal-screen" role="alert">
      <div className="whole-screen-card fatal-card">
        <div className="kicker kicker-danger">Fatal error</div>
        <h1 className="whole-screen-title">{TITLES[fatal.kind]}</h1>
        <p>{EXPLANATIONS[fatal.kind]}</p>
        <pre className="mono-block fatal-detail">{fatal.detail}</pre>
        {diagnostics && <LogSection diagnostics={diagnostics} />}
        <div className="fatal-actions">
          <button type="button" className="button button-primary" disabled={retrying} onClick={() => void retry()}>
            {retrying ? 'Trying…' : 'Try again'}
          </button>
          <button type="button" className="button" onClick={() => void copyDiagnostics(fatal, diagnostics)}>
            Copy diagnostics
          </button>
          {diagnostics?.log_dir && (
            <button type="button" className="button" onClick={() => void openLogs(diagnostics.log_dir as string)}>
              Open logs folder
            </button>
          )}
          <button type="button" className="button" onClick={() => void relaunch()}>
            Relaunch Corvane
          </button>
          <button type="button" className="button button-ghost" onClick={dismissFatal}>
            Dismiss
          </button>
        </div>
      </div>
    </main>
  );
}
