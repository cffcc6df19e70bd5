import { boardInfo, TIERS, type BoardTier } from '../domain/boards';
import './boardMark.css';

/** A board's brand mark: its initials on its brand colour. */
export function BoardMark({ slug, size = 'md' }: { slug: string; size?: 'sm' | 'md' | 'lg' }) {
  const board = boardInfo(slug);
  return (
    <span
      className={`board-mark board-mark--${size}`}
      style={{ background: board.colour, color: board.ink }}
      aria-hidden="true"
    >
      {board.initials}
    </span>
  );
}

/** The support tier after a board's name, with its description as the tooltip. */
export function TierBadge({ tier }: { tier: BoardTier | null }) {
  if (!tier) return null;
  const t = TIERS[tier];
  return (
    <span className={`tier-badge tier-badge--${t.tone}`} title={t.description}>
      {t.label}
    </span>
  );
}
