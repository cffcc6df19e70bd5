// Said where a record stood that was removed elsewhere while the user had changed it:
// what was typed stays, to add again or to let go. Never saved unless added again.
import './removedElsewhere.css';

export function RemovedElsewhere({
  disabled = false,
  onRestore,
  onDiscard,
}: {
  disabled?: boolean;
  onRestore: () => void;
  onDiscard: () => void;
}) {
  return (
    <div className="notice notice-amber removed-elsewhere" role="status">
      <div>
        <p className="notice-title">This entry was removed elsewhere.</p>
        <p className="notice-text">What you typed is kept here. Add it again to save it as a new entry, or discard it.</p>
      </div>
      <div className="notice-actions">
        <button type="button" className="button button-small" disabled={disabled} onClick={onRestore}>
          Add it again
        </button>
        <button type="button" className="button button-small" disabled={disabled} onClick={onDiscard}>
          Discard
        </button>
      </div>
    </div>
  );
}
