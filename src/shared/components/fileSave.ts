// Files and clipboard text the interface hands to the user.
import { addToast } from '../toasts/store';

/** Offers `body` as a download named `name`. */
export function saveBlob(body: Blob, name: string): void {
  const url = URL.createObjectURL(body);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The web view reads the object address after the click returns; free it once it surely has.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

/** Offers `text` (UTF-8, no byte-order mark) as a download named `name`. */
export function saveTextFile(name: string, type: string, text: string): void {
  saveBlob(new Blob([text], { type }), name);
}

/** Copies from a selected text field: for web views without the asynchronous clipboard. */
function copyBySelection(text: string): boolean {
  const field = document.createElement('textarea');
  field.value = text;
  field.setAttribute('readonly', '');
  field.style.position = 'fixed';
  field.style.opacity = '0';
  document.body.appendChild(field);
  const focused = document.activeElement;
  field.select();
  try {
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    field.remove();
    if (focused instanceof HTMLElement) focused.focus();
  }
}

/**
 * Puts `text` on the clipboard; call it from a user gesture. Rejects with the
 * clipboard's own error when the web view refuses both ways of copying.
 */
export async function copyText(text: string): Promise<void> {
  let refusal: unknown = new Error('the clipboard is not available');
  try {
    if (navigator.clipboard?.writeText) {
      await navigator.clipboard.writeText(text);
      return;
    }
  } catch (error) {
    refusal = error;
  }
  if (!copyBySelection(text)) throw refusal;
}

export const COPY_FAILED = 'Could not copy to clipboard.';

/** Copies `text` and says so in a toast; true when it was copied. */
export async function copyAndSay(text: string, copiedMessage: string): Promise<boolean> {
  try {
    await copyText(text);
  } catch {
    addToast('error', COPY_FAILED);
    return false;
  }
  addToast('success', copiedMessage);
  return true;
}

/** The clipboard's text, or null when it cannot be read. */
export async function pasteText(): Promise<string | null> {
  try {
    return (await navigator.clipboard?.readText?.()) ?? null;
  } catch {
    return null;
  }
}
