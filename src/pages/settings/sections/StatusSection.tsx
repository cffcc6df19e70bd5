import { useState } from 'react';
import { AgreementDialog } from '../../../features/agreement/AgreementDialog';
import { ACCEPTED_VERSION_KEY } from '../../../features/agreement/acceptance';
import { AGREEMENT_VERSION } from '../../../features/agreement/agreementText';
import { APP_VERSION } from '../../../shared/api/hosted';
import { useHour12 } from '../../../shared/stores/clock';
import { readStorage } from '../../../shared/stores/storage';
import { addToast } from '../../../shared/toasts/store';
import { useUpdateStore } from '../../../features/updates/store';
import { requestRestartForUpdate } from '../../../features/updates/updater';
import { licenceText } from '../form';
import { checkForUpdatesNow, failedLine, lastCheckedText, readLastChecked, updateLine } from '../updatePanel';
import { FoldedSection } from '../ui';

function UpdatePanel() {
  const hour12 = useHour12();
  const update = useUpdateStore();
  const [checking, setChecking] = useState(false);
  const [lastChecked, setLastChecked] = useState(readLastChecked);
  const line = updateLine(update);
  const failed = failedLine(update);

  const check = async () => {
    setChecking(true);
    try {
      await checkForUpdatesNow(addToast);
    } finally {
      setChecking(false);
      setLastChecked(readLastChecked());
    }
  };

  return (
    <div className="settings-group">
      <h3 className="group-title">Updates</h3>
      <dl className="status-list">
        <div>
          <dt>Installed version</dt>
          <dd>v{APP_VERSION}</dd>
        </div>
        <div>
          <dt>Last checked</dt>
          <dd>{lastCheckedText(lastChecked, hour12)}</dd>
        </div>
      </dl>
      {line && <p className="settings-line">{line}</p>}
      {failed && <p className="danger-text">{failed}</p>}
      <div className="button-row">
        <button type="button" className="button" disabled={checking} onClick={() => void check()}>
          {checking ? 'Checking…' : 'Check for updates'}
        </button>
        {update.phase === 'ready' && (
          <button type="button" className="button button-primary" disabled={update.installing} onClick={requestRestartForUpdate}>
            {update.installing ? 'Reopening…' : 'Install & reopen Corvane'}
          </button>
        )}
      </div>
      <p className="field-help">
        Updates are signed and verified against a public key embedded in the app. A tampered bundle aborts before install.
      </p>
    </div>
  );
}

function Licence() {
  const [reading, setReading] = useState(false);
  return (
    <div className="settings-group">
      <h3 className="group-title">License agreement</h3>
      <p className="settings-line">
        {licenceText(readStorage(ACCEPTED_VERSION_KEY), AGREEMENT_VERSION)}{' '}
        <button type="button" className="link-button" onClick={() => setReading(true)}>
          View EULA
        </button>
      </p>
      {reading && <AgreementDialog mode="review" onClose={() => setReading(false)} />}
    </div>
  );
}

export function StatusSection({ open, onToggle }: { open: boolean; onToggle: () => void }) {
  return (
    <FoldedSection
      id="status"
      title={
        <>
          Status <span className="status-product">Corvane</span> <span className="badge badge-muted">v{APP_VERSION}</span>
        </>
      }
      open={open}
      onToggle={onToggle}
    >
      <UpdatePanel />
      <Licence />
    </FoldedSection>
  );
}
