// A desktop service's failure as one short line for the user.

const REASON_LIMIT = 200;

/** Its message, its text or its JSON form; "unknown error" when empty; at most 200 characters. */
export function summariseReason(error: unknown): string {
  let text: string;
  const message = (error as { message?: unknown } | null)?.message;
  if (typeof message === 'string') text = message;
  else if (typeof error === 'string') text = error;
  else {
    let json: string | undefined;
    try {
      json = JSON.stringify(error);
    } catch {
      json = undefined;
    }
    text = json ?? String(error);
  }
  text = text.trim() || 'unknown error';
  return text.length > REASON_LIMIT ? `${text.slice(0, REASON_LIMIT - 3)}…` : text;
}
