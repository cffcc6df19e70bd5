import { Modal } from '../Modal';
import { AutoPopulateDialog, type AutoPopulateProps } from './AutoPopulateDialog';

/** The auto-populate dialog in its modal; a default export for lazy loading. */
export default function AutoPopulateModal(props: AutoPopulateProps) {
  return (
    <Modal open onClose={props.onClose} labelledBy="auto-populate-title" className="modal-panel ap-panel">
      <AutoPopulateDialog {...props} />
    </Modal>
  );
}
