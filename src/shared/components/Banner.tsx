import type { ReactNode } from 'react';

export type BannerTone = 'amber' | 'clay' | 'sky';

interface Props {
  tone: BannerTone;
  kicker?: ReactNode;
  /** The region's accessible name. */
  label: string;
  /** A close button, labelled `closeLabel`. */
  onClose?: () => void;
  closeLabel?: string;
  /** Beside the kicker: the mark of a banner drawn from reads kept after a failed re-read (`KeptFactsTag`). */
  mark?: ReactNode;
  children: ReactNode;
}

/** A status banner: a kicker, its text and an optional close button. */
export function Banner({ tone, kicker, label, onClose, closeLabel, mark, children }: Props) {
  return (
    <section className={`banner banner--${tone}`} aria-label={label}>
      <div className="banner-body">
        {(kicker || mark) && (
          <span className="banner-head">
            {kicker && <span className="banner-kicker">{kicker}</span>}
            {mark}
          </span>
        )}
        {children}
      </div>
      {onClose && (
        <button type="button" className="banner-close" aria-label={closeLabel} title={closeLabel} onClick={onClose}>
          ×
        </button>
      )}
    </section>
  );
}
