import { describe, expect, it } from 'vitest';
import { readApplications, type ReaderMessage } from './applicationsReader';

const answer = (ids: number[]) => new Blob([JSON.stringify({ jobs: ids.map((id) => ({ id, job_title: `Job ${id}` })) })]);
const record = (id: number) => expect.objectContaining({ id: String(id), title: `Job ${id}` });

/** A worker that answers the posted blob with the given script, or fails to start. */
function fakeWorker(script: (say: (m: ReaderMessage) => void, fail: () => void) => void) {
  const made = { terminated: false, posted: [] as unknown[] };
  const start = () => {
    const worker = {
      onmessage: null as ((e: MessageEvent) => void) | null,
      onerror: null as ((e: ErrorEvent) => void) | null,
      postMessage(blob: unknown) {
        made.posted.push(blob);
        queueMicrotask(() =>
          script(
            (m) => worker.onmessage?.({ data: m } as MessageEvent),
            () => worker.onerror?.({ preventDefault() {} } as ErrorEvent),
          ),
        );
      },
      terminate() {
        made.terminated = true;
      },
    };
    return worker as unknown as Worker;
  };
  return { start, made };
}

describe('readApplications', () => {
  it('gathers the slices in order and ends the worker', async () => {
    const slices = [[1, 2], [3]];
    const { start, made } = fakeWorker((say) => {
      // The page reads what it posted; here the slices stand for its parse.
      for (const ids of slices) say({ records: ids.map((id) => ({ id: String(id), title: `Job ${id}` }) as never) });
      say({ done: true });
    });
    const body = answer([1, 2, 3]);
    const records = readApplications(body, undefined, start);
    await expect(records).resolves.toEqual([record(1), record(2), record(3)]);
    expect(made.posted).toEqual([body]);
    expect(made.terminated).toBe(true);
  });

  it.each([
    ['the worker could not parse the answer', (say: (m: ReaderMessage) => void) => say({ error: 'Unexpected token < in JSON' }), 'Unexpected token < in JSON'],
    [
      'the worker died after it began',
      (say: (m: ReaderMessage) => void, fail: () => void) => {
        say({ records: [] });
        fail();
      },
      'the jobs list could not be read',
    ],
  ])('fails when %s', async (_case, script, message) => {
    const { start, made } = fakeWorker(script);
    await expect(readApplications(answer([1]), undefined, start)).rejects.toThrow(message);
    expect(made.terminated).toBe(true);
  });

  it('reads the answer itself when no worker starts', async () => {
    const refused = fakeWorker((_say, fail) => fail());
    await expect(readApplications(answer([4, 5]), undefined, refused.start)).resolves.toEqual([record(4), record(5)]);
    const throwing = () => {
      throw new Error('workers are not allowed here');
    };
    await expect(readApplications(answer([6]), undefined, throwing)).resolves.toEqual([record(6)]);
    await expect(readApplications(answer([7]), undefined, null)).resolves.toEqual([record(7)]);
    await expect(readApplications(new Blob(['<html>']), undefined, null)).rejects.toThrow(SyntaxError);
  });

  it('ends the worker when the read is called off', async () => {
    const { start, made } = fakeWorker(() => {});
    const abort = new AbortController();
    const records = readApplications(answer([1]), abort.signal, start);
    abort.abort(new DOMException('left the page', 'AbortError'));
    await expect(records).rejects.toThrow('left the page');
    expect(made.terminated).toBe(true);
  });
});
