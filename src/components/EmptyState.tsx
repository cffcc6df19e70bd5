import type { ReactNode } from 'react';
import './emptyState.css';

/** A page's "nothing here" block: a short title, a line under it and, when given, what the user can do. */
export function EmptyState({ title, text, children }: { title: string; text: string; children?: ReactNode }) {
  return (
    <div className="empty-state">
      <h2>{title}</h2>
      <p>{text}</p>
      {children && <div className="empty-state-actions">{children}</div>}
    </div>
  );
}
