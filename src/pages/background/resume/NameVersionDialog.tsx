import { useRef, useState } from 'react';
import { Modal } from '../../../shared/components/Modal';
import { versionNameFromFile } from './resumeLogic';

/** Names a new résumé version before it is uploaded. */
export function NameVersionDialog({ file, onCancel, onAdd }: { file: File; onCancel: () => void; onAdd: (name: string) => void }) {
  const proposed = versionNameFromFile(file.name);
  const [name, setName] = useState(proposed);
  const submit = () => onAdd(name.trim() || proposed);
  const inputRef = useRef<HTMLInputElement>(null);
  return (
    <Modal open onClose={onCancel} labelledBy="name-version-title" className="modal-panel background-dialog" initialFocus={inputRef}>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          submit();
        }}
      >
        <h2 id="name-version-title" className="card-title">
          Name this résumé version
        </h2>
        <p className="card-subtitle">
          Pick a name you'll recognize in the versions list — "Engineering", "Design", "Short-form".
        </p>
        <div className="field">
          <label className="field-label" htmlFor="version-name">
            Version name
          </label>
          <input ref={inputRef} id="version-name" className="input" value={name} onChange={(e) => setName(e.target.value)} />
        </div>
        <div className="dialog-actions">
          <button type="button" className="button" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className="button button-primary">
            Add version
          </button>
        </div>
      </form>
    </Modal>
  );
}
