// Where the tour's card and its cut-out go, in window coordinates.

export const CARD_WIDTH = 340;
export const CARD_HEIGHT = 220;
export const CARD_GAP = 12;
export const CUTOUT_PAD = 6;
export const CUTOUT_RADIUS = 8;

export interface Box {
  top: number;
  left: number;
  width: number;
  height: number;
}

export interface Viewport {
  width: number;
  height: number;
}

const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(v, hi));

/**
 * The card's top-left corner: centred without a target; else the first that
 * fits of right of, below, above and left of the target, kept 12 px from the
 * target and from the window's edges (a target partly out of the window does
 * not push the card out with it).
 */
export function placeCard(target: Box | null, view: Viewport): { top: number; left: number } {
  if (!target) {
    return { top: Math.max(CARD_GAP, (view.height - CARD_HEIGHT) / 2), left: Math.max(CARD_GAP, (view.width - CARD_WIDTH) / 2) };
  }
  const right = target.left + target.width;
  const bottom = target.top + target.height;
  const maxLeft = view.width - CARD_GAP - CARD_WIDTH;
  const maxTop = view.height - CARD_GAP - CARD_HEIGHT;
  const sideTop = clamp(target.top, CARD_GAP, maxTop);
  const alignedLeft = clamp(target.left, CARD_GAP, maxLeft);

  const insideVertically = (top: number) => top >= CARD_GAP && top <= maxTop;
  if (right + CARD_GAP <= maxLeft) return { top: sideTop, left: right + CARD_GAP };
  if (insideVertically(bottom + CARD_GAP)) return { top: bottom + CARD_GAP, left: alignedLeft };
  if (insideVertically(target.top - CARD_GAP - CARD_HEIGHT)) return { top: target.top - CARD_GAP - CARD_HEIGHT, left: alignedLeft };
  return { top: sideTop, left: Math.max(CARD_GAP, target.left - CARD_GAP - CARD_WIDTH) };
}

/** The target grown by 6 px on each side, not beyond the window's top or left edge. */
export function cutout(target: Box): Box {
  const left = Math.max(0, target.left - CUTOUT_PAD);
  const top = Math.max(0, target.top - CUTOUT_PAD);
  return {
    left,
    top,
    width: target.left + target.width + CUTOUT_PAD - left,
    height: target.top + target.height + CUTOUT_PAD - top,
  };
}

/** The dimmed area as an SVG path: the window with the cut-out left open (even-odd fill). */
export function dimPath(view: Viewport, hole: Box | null): string {
  const outer = `M0 0H${view.width}V${view.height}H0Z`;
  if (!hole) return outer;
  const r = Math.min(CUTOUT_RADIUS, hole.width / 2, hole.height / 2);
  const { left: x, top: y, width: w, height: h } = hole;
  return (
    `${outer}M${x + r} ${y}H${x + w - r}A${r} ${r} 0 0 1 ${x + w} ${y + r}V${y + h - r}` +
    `A${r} ${r} 0 0 1 ${x + w - r} ${y + h}H${x + r}A${r} ${r} 0 0 1 ${x} ${y + h - r}V${y + r}A${r} ${r} 0 0 1 ${x + r} ${y}Z`
  );
}
