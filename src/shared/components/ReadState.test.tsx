import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useClockStore } from '../stores/clock';
import { ReadBlock, ReadInline, type ReadView } from './ReadState';

// What each way of drawing a read shows in each of its states: the data whenever
// there is some, fresh or kept; the kept data under a mark that says what could
// not be refreshed, since when and why, with one "Try again" that reads it again.

const READ_AT = new Date(2026, 4, 9, 10, 42).getTime();

function views(retry: () => void): Record<ReadView<string>['state'], ReadView<string>> {
  return {
    loading: { state: 'loading' },
    failed: { state: 'failed', error: new Error('The store is locked'), retry },
    ready: { state: 'ready', data: 'Engine idle' },
    kept: { state: 'kept', data: 'Engine idle', error: new Error('The store is locked'), since: READ_AT, retry },
  };
}

const wrap = (ui: ReactNode) => render(<QueryClientProvider client={new QueryClient()}>{ui}</QueryClientProvider>);

/** Each way a page draws a read, with the options that change its mark. */
const DRAWS: Array<[string, (view: ReadView<string>) => ReactNode]> = [
  ['a block', (view) => <ReadBlock read={view} what="the platforms">{(d) => <p>{d}</p>}</ReadBlock>],
  ['a value', (view) => <ReadInline read={view} what="the platforms">{(d) => <span>{d}</span>}</ReadInline>],
  ['a quiet value', (view) => <ReadInline quiet read={view} what="the platforms">{(d) => <span>{d}</span>}</ReadInline>],
  ['a status', (view) => <ReadInline status read={view} what="the platforms">{(d) => <span>{d}</span>}</ReadInline>],
  ['an untagged value', (view) => <ReadInline quiet untagged read={view} what="the platforms">{(d) => <span>{d}</span>}</ReadInline>],
];

describe('a read as drawn', () => {
  // Later the same day: the mark gives the time of day alone.
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 4, 9, 16, 30));
  });
  afterEach(() => vi.useRealTimers());

  const cases = DRAWS.flatMap(([draw, ui]) => (['loading', 'failed', 'ready', 'kept'] as const).map((state) => [draw, state, ui] as const));

  it.each(cases)('%s, %s', async (draw, state, ui) => {
    useClockStore.setState({ hour12: false });
    const retry = vi.fn();
    const { container } = wrap(ui(views(retry)[state]));
    const marks = container.querySelectorAll(`[data-read-state]`);
    // The data shows whenever the read holds some, and only then.
    expect(screen.queryByText('Engine idle') !== null).toBe(state === 'ready' || state === 'kept');
    // A fresh read carries no mark; any other carries its own.
    expect([...marks].map((m) => m.getAttribute('data-read-state'))).toEqual(
      state === 'ready' || (state === 'kept' && draw === 'an untagged value') ? [] : [state],
    );
    if (state !== 'kept' || marks.length === 0) return;

    const mark = marks[0] as HTMLElement;
    // Since when, in the user's clock, and, in full for screen readers and on hover, what and why.
    expect(mark.textContent).toContain('as of 10:42');
    expect(`${mark.textContent} ${mark.title}`).toContain("Couldn't refresh the platforms — as of 10:42: The store is locked");
    expect(mark.textContent?.includes('may be out of date')).toBe(draw === 'a status');
    // "Try again", unless a mark nearby offers it, reads it again.
    const again = within(mark).queryByRole('button', { name: 'Try again' });
    expect(again !== null).toBe(draw !== 'a quiet value');
    if (again) {
      await userEvent.click(again);
      expect(retry).toHaveBeenCalledOnce();
    }
  });
});
