// @vitest-environment jsdom
import { vi } from 'vitest';

async function freshClock() {
  vi.resetModules();
  return (await import('./clock')).useClockStore;
}

describe('clock style', () => {
  it.each([
    [null, true],
    ['true', true],
    ['false', false],
    ['24h', true],
  ])('"corvane.hour12" = %s reads as hour12 %s', async (stored, hour12) => {
    localStorage.clear();
    if (stored !== null) localStorage.setItem('corvane.hour12', stored);
    expect((await freshClock()).getState().hour12).toBe(hour12);
  });

  it('falls back to 12-hour when storage cannot be read, and setHour12 stores the text', async () => {
    const spy = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    const store = await freshClock();
    expect(store.getState().hour12).toBe(true);
    spy.mockRestore();
    store.getState().setHour12(false);
    expect(localStorage.getItem('corvane.hour12')).toBe('false');
    expect(store.getState().hour12).toBe(false);
  });
});

describe('theme on mount', () => {
  it.each([
    [null, 'light', 'light'],
    ['dark', 'dark', 'dark'],
    ['purple', 'light', 'purple'],
  ])('stored %s gives %s (stored afterwards: %s)', async (stored, theme, after) => {
    localStorage.clear();
    if (stored !== null) localStorage.setItem('theme-preference', stored);
    const { initTheme } = await import('./theme');
    expect(initTheme()).toBe(theme);
    expect(document.documentElement.getAttribute('data-theme')).toBe(theme);
    expect(localStorage.getItem('theme-preference')).toBe(after);
  });
});

describe('tour store', () => {
  it('advances to completion, skips to dismissal, and reset clears both', async () => {
    const { useTourStore } = await import('./tour');
    const tour = () => useTourStore.getState();
    localStorage.clear();
    tour().start();
    tour().back();
    expect(tour().currentStepIndex).toBe(0);
    for (let i = 0; i < 5; i++) tour().advance();
    expect(tour().currentStepIndex).toBe(5);
    tour().advance();
    expect(tour()).toMatchObject({ isActive: false, currentStepIndex: -1 });
    expect(localStorage.getItem('corvane.tutorial.completed.v1')).toBe('true');
    tour().start();
    tour().skip();
    expect(localStorage.getItem('corvane.tutorial.dismissed.v1')).toBe('true');
    tour().reset();
    expect(localStorage.getItem('corvane.tutorial.completed.v1')).toBeNull();
    expect(localStorage.getItem('corvane.tutorial.dismissed.v1')).toBeNull();
  });
});
