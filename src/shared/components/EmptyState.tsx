import type { ReactNode } from 'react';
import './emptyState.css';

interface Props {
  title: string;
  text: string;
  /** What the user can do, shown under the text. */
  children?: ReactNode;
  /**
   * "page": a page's own block with a heading (the default); "panel": centred in
   * a card, its title no heading; "block": a small framed block in a list.
   */
  kind?: 'page' | 'panel' | 'block';
  /** More classes on the block (e.g. "card"). */
  className?: string;
}

/** A page's "nothing here" block: a short title, a line under it and, when given, what the user can do. */
export function EmptyState({ title, text, children, kind = 'page', className }: Props) {
  return (
    <div className={['empty-state', `empty-state--${kind}`, className].filter(Boolean).join(' ')}>
      {kind === 'page' ? <h2>{title}</h2> : <p className="empty-state-title">{title}</p>}
      <p>{text}</p>
      {children && <div className="empty-state-actions">{children}</div>}
    </div>
  );
}
