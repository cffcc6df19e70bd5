import { useState } from 'react';
import { versionNameFromFile } from './resumeLogic';

/** Names a new résumé version before it is uploaded. */
export function NameVersionDialog({ file, onCancel, onAdd }: { file: File; onCancel: () => void; onAdd: (name: string) => void }) {
  const proposed = versionNameFromFile(file.name);
  const [name, setName] = useState(proposed);
  const submit = () => onAdd(name.trim() || proposed);
  return (
    <div className="modal-backdrop">
      <div className="modal-panel" role="dialog" aria-modal="true" aria-labelledby="name-version-title">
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
            <input id="version-name" className="input" value={name} onChange={(e) => setName(e.target.value)} />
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
      </div>
    </div>
  );
}
