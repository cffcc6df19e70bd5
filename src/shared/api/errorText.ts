/** The readable text of a failure: an Error's message, a rejection's text, else "". */
export function failureText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  if (error && typeof error === 'object' && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message;
  }
  return '';
}

/** The failure's text, or "unknown error" when it carries none. */
export function failureTextOrUnknown(error: unknown): string {
  return failureText(error) || 'unknown error';
}

/** A call the user (or the screen) cancelled: it ends with no toast. */
export function isAbortError(error: unknown): boolean {
  return (error as { name?: unknown } | null)?.name === 'AbortError';
}

/** The backend has no such record (HTTP 404): it was removed, or never was. */
export function isNotFound(error: unknown): boolean {
  return (error as { status?: unknown } | null)?.status === 404;
}
