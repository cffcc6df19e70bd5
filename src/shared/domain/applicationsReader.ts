// The records of a jobs-list answer. A list of tens of thousands is parsed in a
// worker, so the page keeps drawing; where no worker starts, here.
import { readApplicationsAnswer as readHere, type ApplicationRecord } from './applicationRecords';

/** What the worker says: a slice of records, the end, or why it could not read the answer. */
export type ReaderMessage = { records: ApplicationRecord[] } | { done: true } | { error: string };

export type StartWorker = () => Worker;

const startWorker: StartWorker = () => new Worker(new URL('./applicationsWorker.ts', import.meta.url), { type: 'module' });

export function readApplications(
  body: Blob,
  signal?: AbortSignal,
  start: StartWorker | null = typeof Worker === 'undefined' ? null : startWorker,
): Promise<ApplicationRecord[]> {
  if (!start) return readHere(body);
  let worker: Worker;
  try {
    worker = start();
  } catch {
    return readHere(body);
  }
  return new Promise((resolve, reject) => {
    const records: ApplicationRecord[] = [];
    let heard = false;
    const stop = () => {
      worker.terminate();
      signal?.removeEventListener('abort', onAbort);
    };
    const onAbort = () => {
      stop();
      reject(signal?.reason);
    };
    if (signal?.aborted) return onAbort();
    signal?.addEventListener('abort', onAbort, { once: true });
    worker.onmessage = ({ data }: MessageEvent<ReaderMessage>) => {
      heard = true;
      if ('records' in data) {
        for (const r of data.records) records.push(r);
      } else if ('done' in data) {
        stop();
        resolve(records);
      } else {
        stop();
        reject(new Error(data.error));
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      stop();
      // A worker the engine would not start reads nothing: the page reads the answer itself.
      if (heard) reject(new Error('the jobs list could not be read'));
      else readHere(body).then(resolve, reject);
    };
    worker.postMessage(body);
  });
}
