// The print view: our own print page in a frame, filled and printed from here,
// so nothing runs or is styled inline inside it.
import { useEffect, useRef } from 'react';
import { Modal } from '../../../shared/components/Modal';
import { fillPrintDocument, printDocumentTitle, type PrintLetter } from './printView';

export const PRINT_PAGE = `${import.meta.env.BASE_URL}print/cover-letter.html`;
/** The print dialog opens by itself this long after the page has loaded. */
export const AUTO_PRINT_MS = 350;

export function PrintView({ letter, onClose }: { letter: PrintLetter | null; onClose: () => void }) {
  const frame = useRef<HTMLIFrameElement>(null);
  const printButton = useRef<HTMLButtonElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => {
    if (!letter) clearTimeout(timer.current);
  }, [letter]);
  useEffect(() => () => clearTimeout(timer.current), []);

  const print = () => frame.current?.contentWindow?.print();

  const onLoad = () => {
    const doc = frame.current?.contentDocument;
    // The frame's first, empty document may report a load too.
    if (!letter || !doc || !doc.location.pathname.endsWith(PRINT_PAGE)) return;
    fillPrintDocument(doc, letter, new Date());
    clearTimeout(timer.current);
    timer.current = setTimeout(print, AUTO_PRINT_MS);
  };

  return (
    <Modal open={letter !== null} onClose={onClose} labelledBy="print-view-title" initialFocus={printButton} className="gen-print">
      {letter && (
        <>
          <div className="gen-print__bar">
            <h2 id="print-view-title" className="gen-print__title">
              {printDocumentTitle(letter.company, letter.title)}
            </h2>
            <div className="gen-actions">
              <button ref={printButton} type="button" className="button button-primary" onClick={print}>
                Save as PDF
              </button>
              <button type="button" className="button" onClick={onClose}>
                Close
              </button>
            </div>
          </div>
          <iframe ref={frame} className="gen-print__frame" src={PRINT_PAGE} title="Printable cover letter" onLoad={onLoad} />
        </>
      )}
    </Modal>
  );
}
