// Opens a web address in the user's browser. Addresses can come from outside
// (the backend, scraped postings), so only http, https and mailto are opened.
import { openUrl } from './opener';

const ALLOWED_SCHEMES = new Set(['http:', 'https:', 'mailto:']);

/** The address when its scheme may be opened, else null. */
export function openableUrl(url: string): string | null {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return null;
  }
  return ALLOWED_SCHEMES.has(parsed.protocol) ? parsed.href : null;
}

/**
 * Opens the address with the shell's opener; when that fails, in a new
 * browsing context without a link back to this page. A refused address opens
 * nothing; the answer says whether the address was handed on.
 */
export async function openExternal(url: string): Promise<boolean> {
  const safe = openableUrl(url);
  if (safe === null) {
    console.warn(`[openExternal] refused to open ${JSON.stringify(String(url).slice(0, 200))}`);
    return false;
  }
  try {
    await openUrl(safe);
  } catch (err) {
    console.warn('[openExternal] the opener failed; opening in a new window instead', err);
    window.open(safe, '_blank', 'noopener,noreferrer');
  }
  return true;
}
