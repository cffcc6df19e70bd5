import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ToastRegion } from './ToastRegion';
import { addToast, clearToastsForTests, useToastStore } from './store';

const held = () => useToastStore.getState().toasts.map((t) => t.message);

beforeEach(() => {
  vi.useFakeTimers();
  clearToastsForTests();
});

afterEach(() => {
  clearToastsForTests();
  vi.useRealTimers();
});

describe('toast store', () => {
  it('holds one toast for the same type and message, and returns its id', () => {
    const a = addToast('error', 'Backend stopped: gone');
    const b = addToast('error', 'Backend stopped: gone');
    const c = addToast('warning', 'Backend stopped: gone');
    expect(b).toBe(a);
    expect(c).not.toBe(a);
    expect(held()).toEqual(['Backend stopped: gone', 'Backend stopped: gone']);
  });

  it('keeps the five newest of seven toasts', () => {
    for (let i = 1; i <= 7; i++) addToast('info', `t${i}`);
    expect(held()).toEqual(['t3', 't4', 't5', 't6', 't7']);
  });

  it.each([
    ['error', 0, 10_000],
    ['error', 3_000, 10_000],
    ['success', 60_000, 4_000],
    ['warning', undefined, 4_000],
    ['info', 0, 4_000],
  ] as const)('closes a %s toast (duration %s) after %i ms', (type, duration, closesAfter) => {
    const id = addToast(type, 'hello', duration);
    expect(useToastStore.getState().toasts[0]).toMatchObject({ id, duration: duration ?? 3000 });
    vi.advanceTimersByTime(closesAfter - 1);
    expect(held()).toEqual(['hello']);
    vi.advanceTimersByTime(1);
    expect(held()).toEqual([]);
  });

  it('shows a repeated message for its full time from the repeat', () => {
    addToast('success', 'Connected');
    vi.advanceTimersByTime(3_900);
    addToast('success', 'Connected');
    vi.advanceTimersByTime(3_999);
    expect(held()).toEqual(['Connected']);
    vi.advanceTimersByTime(1);
    expect(held()).toEqual([]);
  });

  it('lets a message come back after its toast closed', () => {
    const first = addToast('success', 'Saved');
    vi.advanceTimersByTime(4000);
    const second = addToast('success', 'Saved');
    expect(second).not.toBe(first);
    expect(held()).toEqual(['Saved']);
  });
});

describe('toast region', () => {
  it('shows the newest on top, errors as alerts and others as status with a shrinking line', () => {
    render(<ToastRegion />);
    act(() => {
      addToast('success', 'Diagnostics copied — paste them into a message.');
      addToast('error', 'Couldn’t retry: unknown error');
    });
    const region = screen.getByRole('region', { name: 'Notifications' });
    expect(region).toHaveAttribute('aria-live', 'polite');
    const items = within(region).getAllByTestId('toast');
    expect(items.map((i) => i.getAttribute('role'))).toEqual(['alert', 'status']);
    expect(items[0]).toHaveTextContent('Couldn’t retry: unknown error');
    expect(items[0].querySelector('.toast__timer')).toBeNull();
    expect(items[1].querySelector('.toast__timer')).not.toBeNull();
  });

  it('removes a toast with its Dismiss button', async () => {
    vi.useRealTimers();
    const user = userEvent.setup();
    render(<ToastRegion />);
    act(() => void addToast('info', 'Starting the background service again…'));
    await user.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(screen.queryByTestId('toast')).toBeNull();
    expect(held()).toEqual([]);
  });
});
