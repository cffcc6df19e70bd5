import { text } from '../../shared/domain/json';
export type LogStatus = 'present' | 'empty' | 'missing' | 'unreadable';

export interface BackendDiagnostics {
  log_status: LogStatus | string;
  log_tail: string;
  log_path: string | null;
  log_dir: string | null;
  data_dir: string | null;
  app_version: string;
  os: string;
}

export type FatalKind = 'failed' | 'died';

export interface FatalState {
  kind: FatalKind;
  detail: string;
}

const label = (name: string) => name.padEnd(9, ' ');

function logBody(d: BackendDiagnostics): string {
  switch (d.log_status) {
    case 'present':
      return d.log_tail;
    case 'empty':
      return '(the backend produced no output at all)';
    case 'missing':
      return '(no log file was written)';
    default:
      return '(the log file could not be read)';
  }
}

/** The text "Copy diagnostics" puts on the clipboard. */
export function diagnosticsText(fatal: FatalState | null, diagnostics: BackendDiagnostics | null): string {
  const lines = ['Corvane — backend failed to start', label('Error:') + (fatal?.detail || 'unknown')];
  if (diagnostics) {
    lines.push(
      label('Version:') + diagnostics.app_version,
      label('OS:') + diagnostics.os,
      label('Data:') + (diagnostics.data_dir ?? 'unknown'),
      `${label('Log:')}${diagnostics.log_path ?? 'unknown'} (${diagnostics.log_status})`,
      '',
      logBody(diagnostics),
    );
  } else {
    lines.push('(diagnostics unavailable)');
  }
  return lines.join('\n');
}

/** The sentence the fatal screen shows for a log status ("present" adds the tail). */
export const LOG_STATUS_SENTENCES: Record<LogStatus, string> = {
  present: 'Last lines from the background service:',
  empty:
    'The background service produced no output at all. That usually means the program could not start in the first place — most often antivirus quarantining part of the install, or an incomplete download.',
  missing: 'No log file was written, so the service never got far enough to report anything.',
  unreadable: "The log file exists but couldn't be read — it may be locked by another program.",
};

/** A shell answer that looks like a diagnostics record, else null. */
export function asDiagnostics(value: unknown): BackendDiagnostics | null {
  if (!value || typeof value !== 'object') return null;
  const v = value as Record<string, unknown>;
  if (typeof v.log_status !== 'string') return null;
  return {
    log_status: v.log_status,
    log_tail: text(v.log_tail),
    log_path: text(v.log_path, null),
    log_dir: text(v.log_dir, null),
    data_dir: text(v.data_dir, null),
    app_version: text(v.app_version, 'unknown'),
    os: text(v.os, 'unknown'),
  };
}
