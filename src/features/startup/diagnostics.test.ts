import { asDiagnostics, diagnosticsText, type BackendDiagnostics } from './diagnostics';

const base: BackendDiagnostics = {
  log_status: 'present',
  log_tail: 'Traceback (most recent call last):\nImportError: no module',
  log_path: 'C:\\Users\\a\\AppData\\Roaming\\Corvane\\logs\\sidecar.log',
  log_dir: 'C:\\Users\\a\\AppData\\Roaming\\Corvane\\logs',
  data_dir: 'C:\\Users\\a\\AppData\\Roaming\\Corvane',
  app_version: '0.1.101',
  os: 'windows 10.0.22631',
};

describe('diagnosticsText', () => {
  it('lines up every label at nine characters and keeps the tail unchanged', () => {
    expect(diagnosticsText({ kind: 'died', detail: 'exit code 3' }, base)).toBe(
      [
        'Corvane — backend failed to start',
        'Error:   exit code 3',
        'Version: 0.1.101',
        'OS:      windows 10.0.22631',
        'Data:    C:\\Users\\a\\AppData\\Roaming\\Corvane',
        'Log:     C:\\Users\\a\\AppData\\Roaming\\Corvane\\logs\\sidecar.log (present)',
        '',
        'Traceback (most recent call last):\nImportError: no module',
      ].join('\n'),
    );
  });

  it.each([
    ['empty', '(the backend produced no output at all)'],
    ['missing', '(no log file was written)'],
    ['unreadable', '(the log file could not be read)'],
  ])('ends with the %s wording', (log_status, last) => {
    const text = diagnosticsText({ kind: 'failed', detail: 'x' }, { ...base, log_status });
    expect(text.split('\n').at(-1)).toBe(last);
  });

  it('says unknown for a missing data folder, log path and detail', () => {
    const text = diagnosticsText({ kind: 'failed', detail: '' }, { ...base, data_dir: null, log_path: null, log_status: 'missing' });
    expect(text).toContain('\nError:   unknown\n');
    expect(text).toContain('\nData:    unknown\n');
    expect(text).toContain('\nLog:     unknown (missing)\n');
  });

  it('without diagnostics ends with "(diagnostics unavailable)"', () => {
    expect(diagnosticsText({ kind: 'failed', detail: 'spawn failed' }, null)).toBe(
      'Corvane — backend failed to start\nError:   spawn failed\n(diagnostics unavailable)',
    );
  });
});

describe('asDiagnostics', () => {
  it('accepts the shell record and rejects anything without a log status', () => {
    expect(asDiagnostics({ ...base, data_dir: null })).toEqual({ ...base, data_dir: null });
    expect(asDiagnostics('nope')).toBeNull();
    expect(asDiagnostics({ log_tail: '' })).toBeNull();
  });
});
