import type { ReactNode } from 'react';
import './emptyState.css';

interface Props {
  title: string;
  text: string;
  /** What the user can do, shown under the text. */
  children?: ReactNode;
  /** Inside a card: a lighter block whose title is no heading. */
  panel?: boolean;
}

/** A page's "nothing here" block: a short title, a line under it and, when given, what the user can do. */
export function EmptyState({ title, text, children, panel = false }: Props) {
  return (
    <div className={panel ? 'empty-state empty-state--panel' : 'empty-state'}>
      {panel ? <p className="empty-state-title">{title}</p> : <h2>{title}</h2>}
      <p>{text}</p>
      {children && <div className="empty-state-actions">{children}</div>}
    </div>
  );
}
