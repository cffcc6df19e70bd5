import { useState } from 'react';
import { failureText } from '../../shared/api/errorText';
import { Field } from '../../shared/components/PageParts';
import { saveBlob } from '../../shared/components/fileSave';
import { useFilePicker } from '../../shared/components/useFilePicker';
import { confirmService } from '../../shared/confirm/store';
import { formatDateTime, useHour12 } from '../../shared/stores/clock';
import { addToast } from '../../shared/toasts/store';
import { useEncryptedBackup, useEncryptedRestore, usePlainBackup, usePlainRestore } from './api';
import { canExportEncrypted, MIN_PASSPHRASE, passphraseProblem, plainBackupName, restoreText } from './storage';
import { failedWith } from '../../shared/toasts/failure';

export const RELOAD_AFTER_RESTORE_MS = 1500;

const PLAIN_BACKUP_WARNING =
  'This ZIP is NOT encrypted. It contains your database, login session cookies, resumes, and a redacted settings file. It does NOT contain your encryption key or API key, so a leaked ZIP cannot be used to read your saved job-site passwords — but the login cookies inside can still hijack a session. Store it somewhere private, or use the passphrase-encrypted backup below for anything that might leave your machine.';

const PLAIN_RESTORE_WARNING =
  'This replaces your current database, settings, cookies, resumes, and browser profiles with the contents of the ZIP. Your existing files are saved as `*_pre_restore_*` next to the originals before the swap. You may need to close and reopen Corvane for everything to take effect.';

export function BackupCard() {
  const hour12 = useHour12();
  const backup = usePlainBackup();
  const restore = usePlainRestore();
  const [lastExport, setLastExport] = useState<Date | null>(null);
  const busy = backup.isPending || restore.isPending;

  const picker = useFilePicker(
    '.zip,application/zip',
    (file) =>
      restore.mutate(file, {
        onSuccess: (report) => addToast('success', restoreText(report)),
        onError: failedWith('Restore failed'),
      }),
    'restore-zip',
  );

  const download = async () => {
    const ok = await confirmService.show({
      title: 'Download a plain backup?',
      message: PLAIN_BACKUP_WARNING,
      confirmLabel: 'Download plain backup',
      cancelLabel: 'Cancel',
      isDangerous: true,
    });
    if (!ok) return;
    backup.mutate(undefined, {
      onSuccess: (blob) => {
        const now = new Date();
        saveBlob(blob, plainBackupName(now));
        setLastExport(now);
        addToast('success', 'Backup downloaded. Keep it private — it holds login cookies.');
      },
      onError: failedWith('Backup failed'),
    });
  };

  const chooseAndRestore = async () => {
    const ok = await confirmService.show({
      title: 'Restore from backup?',
      message: PLAIN_RESTORE_WARNING,
      confirmLabel: 'Choose ZIP and restore',
      isDangerous: true,
    });
    if (ok) picker.open();
  };

  return (
    <section className="card" aria-labelledby="backup-title">
      <h2 id="backup-title" className="card-title">
        Backup &amp; restore
      </h2>
      <p className="card-subtitle">Download a single ZIP with everything, or move to a new machine by restoring one.</p>
      <div className="backup-pair">
        <div className="backup-half">
          <h3 className="group-title">Export full backup</h3>
          <p className="card-text">
            Database, redacted settings, login cookies, resumes, and browser profiles in one unencrypted ZIP. Your encryption
            key and API key are not included.
          </p>
          <button type="button" className="button" disabled={busy} onClick={() => void download()}>
            {backup.isPending ? 'Packaging…' : 'Download backup'}
          </button>
          {lastExport && <p className="field-help">Last export: {formatDateTime(lastExport, hour12)}</p>}
        </div>
        <div className="backup-half">
          <h3 className="group-title">Restore from backup</h3>
          <p className="card-text">
            Replaces current data. Your existing files are kept as <code>*_pre_restore_*</code> safety copies.
          </p>
          <button type="button" className="button" disabled={busy} onClick={() => void chooseAndRestore()}>
            {restore.isPending ? 'Restoring…' : 'Choose ZIP and restore'}
          </button>
          {picker.input}
        </div>
      </div>
      <p className="notice notice-amber backup-warning">
        A plain backup is unencrypted and contains live login session cookies — treat it like a password and store it
        somewhere private. For anything that might leave your machine (cloud drive, email, USB stick), use the
        passphrase-encrypted backup below instead.
      </p>
    </section>
  );
}

function PassphraseField({ id, label, value, onChange }: { id: string; label: string; value: string; onChange: (v: string) => void }) {
  return (
    <Field label={label} htmlFor={id}>
      <input
        id={id}
        className="input"
        type="password"
        autoComplete="new-password"
        value={value}
        onChange={(e) => onChange(e.target.value)}
      />
    </Field>
  );
}

/** A form's submit button and "Cancel", which closes the form and empties it. */
function FormButtons({ label, disabled, onCancel }: { label: string; disabled: boolean; onCancel: () => void }) {
  return (
    <div className="button-row">
      <button type="submit" className="button button-primary" disabled={disabled}>
        {label}
      </button>
      <button type="button" className="button" onClick={onCancel}>
        Cancel
      </button>
    </div>
  );
}

function ExportEncrypted() {
  const exportBackup = useEncryptedBackup();
  const [open, setOpen] = useState(false);
  const [passphrase, setPassphrase] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const problem = passphraseProblem(passphrase, confirmation);

  const close = () => {
    setOpen(false);
    setPassphrase('');
    setConfirmation('');
  };

  const download = () =>
    exportBackup.mutate(passphrase, {
      onSuccess: ({ blob, name }) => {
        saveBlob(blob, name);
        addToast('success', 'Encrypted backup downloaded. Keep your passphrase somewhere safe — it cannot be recovered.');
        close();
      },
      onError: (error) => addToast('error', failureText(error) || 'Encrypted backup export failed'),
    });

  return (
    <div className="backup-half">
      <h3 className="group-title">Export encrypted</h3>
      <p className="card-text">Same contents as the plain ZIP, wrapped in AES-128 with a key derived from your passphrase.</p>
      {!open ? (
        <button type="button" className="button" onClick={() => setOpen(true)}>
          Export with passphrase
        </button>
      ) : (
        <form
          className="inset-panel"
          aria-label="Export encrypted backup"
          noValidate
          onSubmit={(e) => {
            e.preventDefault();
            if (canExportEncrypted(passphrase, confirmation) && !exportBackup.isPending) download();
          }}
        >
          <PassphraseField id="export-passphrase" label="Passphrase" value={passphrase} onChange={setPassphrase} />
          <PassphraseField id="export-confirmation" label="Confirm passphrase" value={confirmation} onChange={setConfirmation} />
          {problem && (
            <p className="field-error" role="alert">
              {problem}
            </p>
          )}
          <FormButtons
            label={exportBackup.isPending ? 'Encrypting…' : 'Download'}
            disabled={!canExportEncrypted(passphrase, confirmation) || exportBackup.isPending}
            onCancel={close}
          />
        </form>
      )}
    </div>
  );
}

function RestoreEncrypted() {
  const restore = useEncryptedRestore();
  const [open, setOpen] = useState(false);
  const [file, setFile] = useState<File | null>(null);
  const [passphrase, setPassphrase] = useState('');
  const ready = file !== null && passphrase.length >= MIN_PASSPHRASE && !restore.isPending;

  const close = () => {
    setOpen(false);
    setFile(null);
    setPassphrase('');
  };

  const start = async () => {
    const ok = await confirmService.show({
      title: 'Restore from encrypted backup?',
      message:
        'This replaces your current database, settings, cookies, resumes, and browser profiles with the decrypted contents. Existing files are kept as *_pre_restore_* safety copies. The app will reload after the restore completes.',
      confirmLabel: 'Continue',
      isDangerous: true,
    });
    if (ok) setOpen(true);
  };

  const run = () => {
    if (!file) return;
    restore.mutate(
      { file, passphrase },
      {
        onSuccess: () => {
          addToast('success', 'Backup restored. Reloading…');
          close();
          setTimeout(() => window.location.reload(), RELOAD_AFTER_RESTORE_MS);
        },
        onError: (error) => addToast('error', failureText(error) || 'Decrypt or restore failed'),
      },
    );
  };

  return (
    <div className="backup-half">
      <h3 className="group-title">Restore encrypted</h3>
      <p className="card-text">
        A <code>.cvn</code> file is decrypted and applied, replacing the current data. Your existing files are kept as{' '}
        <code>*_pre_restore_*</code> safety copies.
      </p>
      {!open ? (
        <button type="button" className="button" onClick={() => void start()}>
          Choose .cvn and restore
        </button>
      ) : (
        <form
          className="inset-panel"
          aria-label="Restore encrypted backup"
          noValidate
          onSubmit={(e) => {
            e.preventDefault();
            if (ready) run();
          }}
        >
          <Field label="Backup file" htmlFor="restore-file">
            <input
              id="restore-file"
              className="input"
              type="file"
              accept=".cvn"
              onChange={(e) => setFile(e.target.files?.[0] ?? null)}
            />
          </Field>
          <PassphraseField id="restore-passphrase" label="Passphrase" value={passphrase} onChange={setPassphrase} />
          <FormButtons label={restore.isPending ? 'Decrypting…' : 'Restore'} disabled={!ready} onCancel={close} />
        </form>
      )}
    </div>
  );
}

export function EncryptedBackupCard() {
  return (
    <section className="card" aria-labelledby="encrypted-title">
      <h2 id="encrypted-title" className="card-title">
        Encrypted backup
      </h2>
      <p className="card-subtitle">
        For copies you might store somewhere risky — cloud sync, email, a shared drive. Locked with a passphrase only you
        know.
      </p>
      <div className="backup-pair">
        <ExportEncrypted />
        <RestoreEncrypted />
      </div>
      <p className="notice notice-amber backup-warning">
        Your passphrase is the only way to decrypt this backup. Lose it and the data is gone — there is no recovery.
      </p>
    </section>
  );
}
