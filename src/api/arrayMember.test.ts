import { readArrayMember } from './arrayMember';

/** The text as a stream of byte chunks cut at the given offsets. */
function streamOf(text: string, cuts: number[] = []): ReadableStream<Uint8Array> {
  const bytes = new TextEncoder().encode(text);
  const edges = [0, ...cuts.filter((c) => c > 0 && c < bytes.length), bytes.length];
  return new ReadableStream({
    start(controller) {
      for (let i = 1; i < edges.length; i++) controller.enqueue(bytes.slice(edges[i - 1], edges[i]));
      controller.close();
    },
  });
}

/** Every element, null included, wrapped so none is left out. */
const keep = (raw: unknown) => ({ raw });
const kept = (items: unknown[]) => items.map((raw) => ({ raw }));

// Elements whose strings hold the characters the reader cuts at, escapes and
// multi-byte characters; members around the array, one of them also named jobs.
const answer = JSON.stringify({
  status: 'jobs',
  meta: { jobs: [{ id: 'not this one' }] },
  jobs: [
    { id: 1, title: 'Engineer, "Platform" [remote] {EU}', note: 'back\\slash\\', quote: 'a lone " then , ] }', nested: { a: [1, [2, 3]] } },
    { id: 2, title: 'Café — 東京 ✓', tags: [] },
    [3, 'a list, too'],
    'text',
    null,
    4.5e3,
  ],
  total: 6,
});
const expected = kept((JSON.parse(answer) as { jobs: unknown[] }).jobs);

describe('readArrayMember', () => {
  it('gives the elements wherever the chunks are cut', async () => {
    const length = new TextEncoder().encode(answer).length;
    for (let cut = 1; cut < length; cut++) {
      await expect(readArrayMember(streamOf(answer, [cut]), 'jobs', keep)).resolves.toEqual(expected);
    }
    const everyByte = Array.from({ length }, (_, i) => i);
    await expect(readArrayMember(streamOf(answer, everyByte), 'jobs', keep)).resolves.toEqual(expected);
  });

  it('turns each element, leaving out those it turns into null', async () => {
    const ids = await readArrayMember(streamOf(answer), 'jobs', (raw) =>
      raw && typeof raw === 'object' && 'id' in raw ? (raw as { id: number }).id : null,
    );
    expect(ids).toEqual([1, 2]);
  });

  it.each([
    ['an empty array', '{"jobs": []}', []],
    ['white space around the elements', '{ "jobs" : [ 1 ,\n 2 ] }', [1, 2]],
    ['no such member', '{"total": 0}', []],
    ['the name only as a value', '{"kind": "jobs", "other": [1]}', []],
    ['an answer that is no object', '[{"jobs": [1]}]', []],
  ])('reads %s', async (_name, text, items) => {
    await expect(readArrayMember(streamOf(text), 'jobs', keep)).resolves.toEqual(kept(items));
  });

  it.each([
    ['ends inside the array', '{"jobs": [{"id": 1}, {"id"'],
    ['ends inside a string', '{"jobs": [{"id": "1'],
    ['has a broken element', '{"jobs": [{"id": 1}, {id: 2}]}'],
  ])('fails on an answer that %s', async (_name, text) => {
    await expect(readArrayMember(streamOf(text), 'jobs', keep)).rejects.toThrow(SyntaxError);
  });
});
