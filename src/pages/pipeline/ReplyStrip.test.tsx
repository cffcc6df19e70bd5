import { render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ReplyStrip, type ReplyStripProps } from './ReplyStrip';

const T0 = new Date('2026-05-01T12:00:00Z');
const iso = (ms: number) => new Date(T0.getTime() + ms).toISOString();

const props = (lastCheck: string): ReplyStripProps => ({
  readingOn: true,
  facts: { email: '', checking: false, lastCheck, lastError: '', moved: 0, counts: {} },
  waitingForGoogle: false,
  connecting: false,
  onCheck: () => {},
  onConnect: () => {},
});

describe('the job-replies strip', () => {
  afterEach(() => vi.useRealTimers());

  it('counts the next check from when the line is drawn, not from when the strip first showed', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(T0);
    const { rerender } = render(<ReplyStrip {...props(iso(-30_000))} />);
    expect(screen.getByText(/next in 30 s/)).toBeTruthy();
    // "Check now" ends two seconds later: a minute to the next.
    vi.setSystemTime(new Date(T0.getTime() + 2_000));
    rerender(<ReplyStrip {...props(iso(2_000))} />);
    expect(screen.getByText(/last check just now · next in 60 s/)).toBeTruthy();
  });
});
