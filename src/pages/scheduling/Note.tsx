import type { ReactNode } from 'react';

/** One of the page's notes: a title, its text and, beside it, an action. */
export function Note(props: { id: string; tone: 'sky' | 'amber'; title: string; children: ReactNode; action?: ReactNode }) {
  return (
    <section className={`notice notice-${props.tone} sched-notice`} aria-labelledby={props.id}>
      <div>
        <p className="notice-title" id={props.id}>
          {props.title}
        </p>
        {props.children}
      </div>
      {props.action}
    </section>
  );
}
