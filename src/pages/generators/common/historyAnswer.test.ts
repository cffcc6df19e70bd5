import { describe, expect, it } from 'vitest';
import { readHistoryRows } from './historyAnswer';

const rows = (answer: unknown) => readHistoryRows(answer, (row, id) => ({ id, name: row.name }));

describe('history answers', () => {
  it.each([
    ['no answer', undefined, []],
    ['an answer without a list', {}, []],
    ['a list that is no array', { history: { id: 1 } }, []],
    ['number and text ids', { history: [{ id: 0, name: 'a' }, { id: 'x7', name: 'b' }] }, [{ id: 0, name: 'a' }, { id: 'x7', name: 'b' }]],
    ['rows without a usable id are left out', { history: [{ name: 'a' }, { id: null }, { id: true }, { id: 2 }] }, [{ id: 2, name: undefined }]],
    ['rows that are no object are left out', { history: [null, 'row', [3], { id: 4 }] }, [{ id: 4, name: undefined }]],
  ])('%s', (_label, answer, expected) => {
    expect(rows(answer)).toEqual(expected);
  });
});
