/** The job-replies strip, bound to the inbox connection. */
export function ReplyReading() {
  return null;
}
