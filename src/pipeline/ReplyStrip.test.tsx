import { render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ReplyStrip } from './ReplyStrip';
import type { StripFacts } from './strip';

const facts = (lastCheck: string | null): StripFacts => ({ email: '', checking: false, lastCheck, lastError: '', moved: 0, counts: {} });
const strip = (lastCheck: string | null) => (
  <ReplyStrip readingOn facts={facts(lastCheck)} waitingForGoogle={false} connecting={false} onCheck={() => {}} onConnect={() => {}} />
);

describe('the job-replies strip', () => {
  afterEach(() => vi.useRealTimers());

  it('counts the next check from the time a new check arrives, not from its last 15-second refresh', () => {
    vi.useFakeTimers({ now: new Date('2026-05-04T10:00:00Z') });
    const { rerender } = render(strip(null));
    expect(screen.getByText('last check not yet')).toBeInTheDocument();
    // Ten seconds on, before the strip's own refresh, a check is reported.
    vi.setSystemTime(new Date('2026-05-04T10:00:10Z'));
    rerender(strip('2026-05-04T10:00:10Z'));
    expect(screen.getByText('last check just now · next in 60 s')).toBeInTheDocument();
  });
});
