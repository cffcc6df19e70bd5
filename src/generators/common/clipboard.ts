// Copying and pasting plain text through the web view's clipboard.

/** Copies the text; rejects when the clipboard refuses. */
export async function copyText(text: string): Promise<void> {
  if (!navigator.clipboard?.writeText) throw new Error('The clipboard is not available.');
  await navigator.clipboard.writeText(text);
}

/** The clipboard's text, or null when it cannot be read. */
export async function pasteText(): Promise<string | null> {
  try {
    return (await navigator.clipboard?.readText?.()) ?? null;
  } catch {
    return null;
  }
}
