import { FRAME_WAIT_MS, startAfterFirstPaint, type BootWindow } from './boot';

// A window whose load, frames and timer tasks happen when the test says.
function fakeWindow(readyState: DocumentReadyState, visibilityState: DocumentVisibilityState) {
  const onLoad: Array<() => void> = [];
  let frames: Array<() => void> = [];
  let timers: Array<{ ms: number; run: () => void }> = [];
  const win = {
    document: { readyState, visibilityState },
    addEventListener: (type: string, listener: () => void) => {
      if (type === 'load') onLoad.push(listener);
    },
    requestAnimationFrame: (callback: () => void) => frames.push(callback),
    setTimeout: (run: () => void, ms = 0) => timers.push({ ms, run }),
  };
  const steps = {
    load: () => onLoad.splice(0).forEach((listener) => listener()),
    frame: () => {
      const due = frames;
      frames = [];
      due.forEach((callback) => callback());
    },
    // The timer tasks due within `ms`, as the page's thread would run them.
    tasks: (ms: number) => {
      const due = timers.filter((t) => t.ms <= ms);
      timers = timers.filter((t) => t.ms > ms);
      due.forEach((t) => t.run());
    },
  };
  return { win: win as unknown as BootWindow, steps };
}

type Step = 'load' | 'frame' | 'task' | 'wait';

describe('the interface starts after the first frame of the loaded page', () => {
  it.each<[string, DocumentReadyState, DocumentVisibilityState, Array<[Step, boolean]>]>([
    [
      'a shown page: after the frame that follows the load has been drawn',
      'loading',
      'visible',
      [
        ['frame', false],
        ['task', false],
        ['load', false],
        ['frame', false],
        ['task', true],
      ],
    ],
    ['a page already loaded: after its next frame', 'complete', 'visible', [['frame', false], ['task', true]]],
    ['a page that is not drawn: as soon as it has loaded', 'loading', 'hidden', [['load', true]]],
    ['a frame that never comes: after the wait', 'complete', 'visible', [['task', false], ['wait', true]]],
    ['the frame and the wait both: once', 'complete', 'visible', [['frame', false], ['wait', true], ['task', true]]],
  ])('%s', (_name, readyState, visibilityState, steps) => {
    const { win, steps: run } = fakeWindow(readyState, visibilityState);
    const start = vi.fn();
    startAfterFirstPaint(start, win);
    expect(start, 'nothing starts at once').not.toHaveBeenCalled();
    steps.forEach(([step, started], i) => {
      if (step === 'load') run.load();
      else if (step === 'frame') run.frame();
      else run.tasks(step === 'task' ? 0 : FRAME_WAIT_MS);
      expect(start.mock.calls.length, `after step ${i + 1} (${step})`).toBe(started ? 1 : 0);
    });
  });
});
