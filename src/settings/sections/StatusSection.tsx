import { useState } from 'react';
import { AgreementDialog } from '../../agreement/AgreementDialog';
import { ACCEPTED_VERSION_KEY } from '../../agreement/acceptance';
import { AGREEMENT_VERSION } from '../../agreement/agreementText';
import { APP_VERSION } from '../../api/hosted';
import { readStorage } from '../../stores/storage';
import { licenceText } from '../form';
import { FoldedSection } from '../ui';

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
      <Licence />
    </FoldedSection>
  );
}
