import { describe, expect, it } from 'vitest';
import { cutout, placeCard, type Box } from './placement';
import { stepCounter } from './steps';

const view = { width: 1280, height: 800 };
const box = (left: number, top: number, width: number, height: number): Box => ({ left, top, width, height });

describe('the card', () => {
  it.each<[string, Box | null, { top: number; left: number }]>([
    ['no target: in the middle', null, { top: 290, left: 470 }],
    ['room on the right: beside it, tops aligned', box(10, 100, 220, 400), { top: 100, left: 242 }],
    ['right of a target low in the window: moved up to stay inside', box(10, 700, 220, 60), { top: 568, left: 242 }],
    ['at the right edge: below it, moved left to stay inside', box(1100, 40, 170, 36), { top: 88, left: 928 }],
    ['at the right edge with no room below: above it', box(1100, 600, 170, 150), { top: 368, left: 928 }],
    ['wide and tall: to its left, at least 12 px from the window', box(400, 30, 870, 760), { top: 30, left: 48 }],
    ['filling the window: left edge at 12 px', box(0, 0, 1280, 800), { top: 12, left: 12 }],
    ['wide and above the window: below it', box(240, -300, 1000, 320), { top: 32, left: 240 }],
    ['wide and below the window: to its left, inside', box(240, 900, 1000, 300), { top: 568, left: 12 }],
  ])('%s', (_name, target, expected) => {
    expect(placeCard(target, view)).toEqual(expected);
  });

  it('fits exactly when the gaps are just met', () => {
    // Right edge of the card at 1268 (12 px from the window).
    expect(placeCard(box(0, 0, 916, 10), view).left).toBe(928);
    expect(placeCard(box(0, 0, 917, 10), view).top).toBe(22);
  });
});

describe('the cut-out', () => {
  it.each<[Box, Box]>([
    [box(100, 100, 50, 20), box(94, 94, 62, 32)],
    [box(2, 0, 200, 40), box(0, 0, 208, 46)],
  ])('%o grows to %o', (target, hole) => {
    expect(cutout(target)).toEqual(hole);
  });
});

it('counts steps in two digits', () => {
  expect([stepCounter(0, 6), stepCounter(5, 6)]).toEqual(['01 / 06', '06 / 06']);
});
