// The one modal of the interface: every dialog, drawer and sheet renders through it.
//
//   <Modal open={editing} onClose={() => setEditing(false)} labelledBy="rule-title"
//          closeOnBackdrop initialFocus={nameRef} className="rule-drawer">
//     <h2 id="rule-title">Edit rule</h2> …
//   </Modal>
//
// While open it keeps Tab and Shift+Tab inside the panel, and on close it gives focus
// back to the element that had it when the modal opened, or, when none had it (the
// application opened the modal by itself) or it is gone, to the page's main content
// (the `main` element, focusable from script). Escape asks to close
// (`closeOnEscape`, on by default) and so can a click on the dimmed background
// (`closeOnBackdrop`, off by default); both only call `onClose`, the owner closes.
// Focus goes first to `initialFocus`, else the first focusable element, else the panel;
// use `initialFocus` rather than `autoFocus` inside a modal. A modal opened over another
// one owns the keyboard until it closes; a modal under an inert screen leaves it alone.
import { useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import './modal.css';

export interface ModalProps {
  open: boolean;
  /** Called when Escape or a backdrop click asks the modal to close. */
  onClose?: () => void;
  /** Id of the element holding the modal's title. */
  labelledBy: string;
  describedBy?: string;
  /** "alertdialog" for a question that needs an answer. */
  role?: 'dialog' | 'alertdialog';
  /** Escape calls onClose (default true). */
  closeOnEscape?: boolean;
  /** A click on the dimmed background calls onClose (default false). */
  closeOnBackdrop?: boolean;
  /** What gets focus on opening. */
  initialFocus?: RefObject<HTMLElement | null>;
  /** Class of the panel. */
  className?: string;
  /** Class of the dimmed background (default "modal-backdrop"). */
  backdropClassName?: string;
  children: ReactNode;
}

const FOCUSABLE = [
  'a[href]',
  'area[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  'iframe',
  'audio[controls]',
  'video[controls]',
  '[contenteditable]:not([contenteditable="false"])',
  '[tabindex]',
].join(',');

/** The elements Tab can reach inside `root`, in document order. */
export function tabbables(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (el) =>
      el.tabIndex >= 0 &&
      !el.closest('[hidden], [inert], fieldset[disabled]') &&
      (typeof el.checkVisibility !== 'function' || el.checkVisibility()),
  );
}

/** Open modals, the topmost last. */
const openModals: HTMLElement[] = [];

export function Modal(props: ModalProps) {
  return props.open ? <ModalPanel {...props} /> : null;
}

function ModalPanel({
  onClose,
  labelledBy,
  describedBy,
  role = 'dialog',
  closeOnEscape = true,
  closeOnBackdrop = false,
  initialFocus,
  className,
  backdropClassName = 'modal-backdrop',
  children,
}: ModalProps) {
  // Read while rendering, before anything inside can take focus.
  const [opener] = useState(() => document.activeElement);
  const panelRef = useRef<HTMLDivElement>(null);
  const latest = useRef({ onClose, closeOnEscape });
  latest.current = { onClose, closeOnEscape };
  const pressedOnBackdrop = useRef(false);

  useLayoutEffect(() => {
    const panel = panelRef.current!;
    openModals.push(panel);
    (initialFocus?.current ?? tabbables(panel)[0] ?? panel).focus();

    const onKeyDown = (e: KeyboardEvent) => {
      // Under a screen that covers the page (inert), the keyboard belongs to that screen.
      if (openModals[openModals.length - 1] !== panel || e.isComposing || panel.closest('[inert]')) return;
      if (e.key === 'Escape') {
        const { onClose: close, closeOnEscape: allowed } = latest.current;
        if (allowed && close) {
          e.preventDefault();
          close();
        }
      } else if (e.key === 'Tab') {
        e.preventDefault();
        moveFocus(panel, e.shiftKey ? -1 : 1);
      }
    };
    document.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      openModals.splice(openModals.indexOf(panel), 1);
      // Give focus back unless it already moved on (to a modal opened over this one, say).
      const active = document.activeElement;
      const focusHere = !active || active === document.body || panel.contains(active);
      if (!focusHere) return;
      const back = opener instanceof HTMLElement && opener !== document.body && opener.isConnected ? opener : null;
      (back ?? document.querySelector<HTMLElement>('main'))?.focus();
    };
    // Opening happens once per mount; the handlers read the latest props.
  }, []);

  return (
    <div
      className={backdropClassName}
      onMouseDown={(e) => {
        pressedOnBackdrop.current = e.target === e.currentTarget;
      }}
      onClick={(e) => {
        // Only a click that starts and ends on the background: a drag out of a field does not close.
        if (closeOnBackdrop && pressedOnBackdrop.current && e.target === e.currentTarget) onClose?.();
        pressedOnBackdrop.current = false;
      }}
    >
      <div
        ref={panelRef}
        className={className}
        role={role}
        aria-modal="true"
        aria-labelledby={labelledBy}
        aria-describedby={describedBy}
        tabIndex={-1}
      >
        {children}
      </div>
    </div>
  );
}

/** Moves focus to the next (1) or previous (-1) tabbable element of `panel`, wrapping around. */
function moveFocus(panel: HTMLElement, step: 1 | -1): void {
  const items = tabbables(panel);
  if (items.length === 0) {
    panel.focus();
    return;
  }
  const active = document.activeElement;
  let index = items.indexOf(active as HTMLElement);
  if (index < 0) {
    // Focus outside the panel, on the panel itself or on an element Tab does not reach:
    // continue from its place in the document.
    const after = items.findIndex(
      (el) => active instanceof Node && (active.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0,
    );
    const inside = active instanceof Node && panel.contains(active);
    if (!inside) index = step === 1 ? -1 : 0;
    else if (after < 0) index = step === 1 ? items.length - 1 : items.length;
    else index = step === 1 ? after - 1 : after;
  }
  items[(index + step + items.length) % items.length].focus();
}
