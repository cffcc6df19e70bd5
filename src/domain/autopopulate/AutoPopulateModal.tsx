import { AutoPopulateDialog, type AutoPopulateProps } from './AutoPopulateDialog';

/** The auto-populate dialog in its modal; a default export for lazy loading. */
export default function AutoPopulateModal(props: AutoPopulateProps) {
  return (
    <div className="modal-backdrop">
      <div className="ap-panel" role="dialog" aria-modal="true" aria-labelledby="auto-populate-title">
        <AutoPopulateDialog {...props} />
      </div>
    </div>
  );
}
