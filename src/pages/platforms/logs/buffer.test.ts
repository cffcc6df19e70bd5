import { describe, expect, it } from 'vitest';
import { countLevels } from '../../../shared/domain/logLines';
import { fetched, live, texts } from '../../../shared/test/logLines';
import { useLogBuffer } from './buffer';

describe('the buffer', () => {
  it('drops the oldest line at the 5,001st and keeps the counts with the lines', () => {
    const { append, clear } = useLogBuffer.getState();
    clear('linkedin');
    append('LinkedIn', [live(0, 'first', 'error')]);
    append('linkedin', Array.from({ length: 4999 }, (_, i) => fetched(i + 1, `l${i}`, i % 2 ? 'warn' : 'info')));
    let log = useLogBuffer.getState().boards.linkedin;
    expect(log.lines).toHaveLength(5000);
    expect(log.counts).toEqual({ error: 1, warning: 2499, info: 2500, debug: 0, plain: 0 });
    append('linkedin', [live(6000, 'last', 'debug')]);
    log = useLogBuffer.getState().boards.linkedin;
    expect(log.lines).toHaveLength(5000);
    expect(texts(log.lines.slice(0, 1))).toEqual(['l0']);
    expect(log.counts).toEqual(countLevels(log.lines));
    append('linkedin', Array.from({ length: 6000 }, (_, i) => fetched(7000 + i, `n${i}`)));
    log = useLogBuffer.getState().boards.linkedin;
    expect(texts([log.lines[0]])).toEqual(['n1000']);
    expect(log.counts).toEqual({ error: 0, warning: 0, info: 5000, debug: 0, plain: 0 });
    clear('linkedin');
    expect(useLogBuffer.getState().boards.linkedin).toBeUndefined();
  });

  it('a live batch late after the fetch adds each line once', () => {
    const { append, merge, clear } = useLogBuffer.getState();
    clear('indeed');
    append('indeed', [live(1, 'a')]);
    merge('indeed', [fetched(1, 'a'), fetched(2, 'b'), fetched(3, 'c')]);
    append('indeed', [live(2, 'b'), live(3, 'c'), live(4, 'd')]);
    expect(texts(useLogBuffer.getState().boards.indeed.lines)).toEqual(['a', 'b', 'c', 'd']);
    clear('indeed');
  });
});
