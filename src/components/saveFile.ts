// Saving a file the page made: a temporary object address clicked as a download.

/** Saves the blob under the name through a temporary link; the address is released afterwards. */
export function saveBlob(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  // The window may still be reading the address right after the click.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

/** Saves text as a plain-text file. */
export function saveText(text: string, name: string): void {
  saveBlob(new Blob([text], { type: 'text/plain;charset=utf-8' }), name);
}
