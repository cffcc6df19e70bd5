// Reads a jobs-list answer away from the page's thread and hands the records
// back in slices, each small enough for the page to take in a few milliseconds.
import { readApplicationsAnswer } from './applicationRecords';
import type { ReaderMessage } from './applicationsReader';

/** Records per message. */
const SLICE = 1000;

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<Blob>) => void) | null;
  postMessage(message: ReaderMessage): void;
};

scope.onmessage = async ({ data }) => {
  try {
    const records = await readApplicationsAnswer(data);
    for (let i = 0; i < records.length; i += SLICE) scope.postMessage({ records: records.slice(i, i + SLICE) });
    scope.postMessage({ done: true });
  } catch (error) {
    scope.postMessage({ error: error instanceof Error ? error.message : String(error) });
  }
};
