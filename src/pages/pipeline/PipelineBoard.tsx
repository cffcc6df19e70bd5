import {
  DndContext,
  DragOverlay,
  KeyboardSensor,
  PointerSensor,
  pointerWithin,
  rectIntersection,
  useDraggable,
  useDroppable,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragStartEvent,
  type CollisionDetection,
  type KeyboardCoordinateGetter,
} from '@dnd-kit/core';
import { forwardRef, memo, useCallback, useEffect, useImperativeHandle, useRef, useState, type CSSProperties } from 'react';
import type { ApplicationRecord } from '../../shared/domain/jobs';
import { STAGES, type Stage, type StageId } from '../../shared/domain/pipeline';
import { cardDate, PAGE_SIZE, scrollEdges, showMore } from './board';

export const COLUMN_WIDTH = 260;

/** The column under the pointer; with the keyboard, the column the card overlaps most. */
const columnUnder: CollisionDetection = (args) => {
  const hits = pointerWithin(args);
  return hits.length ? hits : rectIntersection(args);
};
const ARROW_SCROLL = 276;

/** Arrow keys carry a picked-up card to the next or previous column. */
const columnKeys: KeyboardCoordinateGetter = (event, { context, currentCoordinates }) => {
  if (event.code !== 'ArrowRight' && event.code !== 'ArrowLeft') return undefined;
  event.preventDefault();
  const columns = [...context.droppableRects.values()].sort((a, b) => a.left - b.left);
  if (columns.length === 0) return undefined;
  const x = currentCoordinates.x + (context.collisionRect?.width ?? 0) / 2;
  let index = columns.findIndex((r) => x >= r.left && x < r.left + r.width);
  if (index < 0) index = 0;
  const next = columns[Math.max(0, Math.min(columns.length - 1, index + (event.code === 'ArrowRight' ? 1 : -1)))];
  return { x: next.left + (next.width - (context.collisionRect?.width ?? 0)) / 2, y: next.top + 56 };
};

interface CardProps {
  record: ApplicationRecord;
  onOpen: (url: string) => void;
}

const CardText = memo(function CardText({ record: r }: { record: ApplicationRecord }) {
  const date = cardDate(r.appliedDate);
  return (
    <>
      <div className="pipeline-card__company">{r.company || <em>Company not captured</em>}</div>
      <div className="pipeline-card__title">{r.title}</div>
      <div className="pipeline-card__meta">
        <span className="pipeline-card__platform">{r.platform.toUpperCase()}</span>
        {date && <span>{date}</span>}
      </div>
    </>
  );
});

/** A card: the part that drags, and beside it the posting's button, which never starts a drag. */
const Card = memo(function Card({ record, onOpen }: CardProps) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, isDragging } = useDraggable({ id: record.id });
  return (
    <li ref={setNodeRef} className={`pipeline-card${isDragging ? ' pipeline-card--dragging' : ''}`} data-card={record.id}>
      <div ref={setActivatorNodeRef} className="pipeline-card__handle" {...attributes} {...listeners}>
        <CardText record={record} />
      </div>
      {record.url && (
        <button
          type="button"
          className="icon-button pipeline-card__open"
          aria-label="Open the job posting"
          title="Open the job posting"
          onClick={() => onOpen(record.url)}
        >
          ↗
        </button>
      )}
    </li>
  );
});

/** Cards a column draws in its first frame, and adds at each frame after until it shows its page. */
const DRAW_STEP = 10;

/**
 * How many of `total` cards to draw now: a first few, then more at each frame, so that
 * no single task styles and lays out a whole board of cards.
 */
function useDrawnCount(total: number): number {
  const [drawn, setDrawn] = useState(DRAW_STEP);
  useEffect(() => {
    if (drawn >= total) return;
    const frame = requestAnimationFrame(() => setDrawn((n) => n + DRAW_STEP));
    return () => cancelAnimationFrame(frame);
  }, [drawn, total]);
  return Math.min(drawn, total);
}

function Column({ stage, cards, onOpen }: { stage: Stage; cards: ApplicationRecord[]; onOpen: (url: string) => void }) {
  const { setNodeRef, isOver, active } = useDroppable({ id: stage.id });
  const [shown, setShown] = useState({ total: cards.length, count: PAGE_SIZE });
  // The number shown goes back to a page whenever the column's count changes.
  const count = shown.total === cards.length ? shown.count : PAGE_SIZE;
  useEffect(() => {
    if (shown.total !== cards.length) setShown({ total: cards.length, count: PAGE_SIZE });
  }, [cards.length, shown.total]);
  const pageCount = Math.min(count, cards.length);
  const more = showMore(pageCount, cards.length);
  const drawn = useDrawnCount(pageCount);

  return (
    <section
      ref={setNodeRef}
      className={`pipeline-column pipeline-column--${stage.id}${isOver && active ? ' pipeline-column--target' : ''}`}
      style={{ '--accent': `var(${stage.accent})`, width: COLUMN_WIDTH } as CSSProperties}
      aria-label={stage.label}
      data-stage={stage.id}
    >
      <header className="pipeline-column__head">
        <span className="pipeline-column__dot" aria-hidden="true" />
        <h2>{stage.label}</h2>
        <span className="pipeline-column__count">{cards.length}</span>
      </header>
      {cards.length === 0 ? (
        <p className="pipeline-column__empty">{stage.emptyText}</p>
      ) : (
        <ul className="pipeline-column__cards">
          {cards.slice(0, drawn).map((r) => (
            <Card key={r.id} record={r} onOpen={onOpen} />
          ))}
        </ul>
      )}
      {more && (
        <button type="button" className="button pipeline-column__more" onClick={() => setShown({ total: cards.length, count: count + PAGE_SIZE })}>
          Show {more.next} more <span className="pipeline-column__left">({more.left} left)</span>
        </button>
      )}
    </section>
  );
}

export interface BoardHandle {
  /** Scrolls so the stage's column starts 12 px from the board's left edge. */
  jumpTo: (stage: StageId) => void;
}

interface BoardProps {
  columns: Record<StageId, ApplicationRecord[]>;
  onMove: (id: string, stage: StageId) => void;
  onOpen: (url: string) => void;
}

export const PipelineBoard = forwardRef<BoardHandle, BoardProps>(function PipelineBoard({ columns, onMove, onOpen }, ref) {
  const scroller = useRef<HTMLDivElement>(null);
  const [edges, setEdges] = useState({ left: false, right: false });
  const [dragged, setDragged] = useState<ApplicationRecord | null>(null);
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 5 } }),
    useSensor(KeyboardSensor, { coordinateGetter: columnKeys }),
  );

  const measure = useCallback(() => {
    const el = scroller.current;
    if (el) setEdges(scrollEdges(el.scrollLeft, el.clientWidth, el.scrollWidth));
  }, []);
  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    // The observer's first report comes after the board's first layout: reading the
    // sizes here would force the layout of every card inside the render's task.
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    window.addEventListener('resize', measure);
    return () => {
      observer.disconnect();
      window.removeEventListener('resize', measure);
    };
  }, [measure]);

  useImperativeHandle(ref, () => ({
    jumpTo: (stage) => {
      const el = scroller.current;
      const column = el?.querySelector<HTMLElement>(`[data-stage="${stage}"]`);
      if (!el || !column) return;
      const offset = column.getBoundingClientRect().left - el.getBoundingClientRect().left + el.scrollLeft;
      el.scrollTo({ left: Math.max(0, offset - 12), behavior: 'smooth' });
    },
  }));

  // A card moved by keyboard is drawn again in its new column (and again in its old
  // one when the move is refused): the focus follows it there instead of falling to
  // the page. A pointer press elsewhere ends the following.
  const follow = useRef<string | null>(null);
  useEffect(() => {
    const id = follow.current;
    const focused = document.activeElement;
    if (!id || (focused && focused !== document.body)) return;
    scroller.current?.querySelector<HTMLElement>(`[data-card="${CSS.escape(id)}"] .pipeline-card__handle`)?.focus();
  }, [columns, dragged]);
  useEffect(() => {
    const stop = () => (follow.current = null);
    document.addEventListener('pointerdown', stop);
    return () => document.removeEventListener('pointerdown', stop);
  }, []);

  const all = Object.values(columns).flat();
  const onDragStart = ({ active }: DragStartEvent) => {
    follow.current = null;
    setDragged(all.find((r) => r.id === active.id) ?? null);
  };
  const onDragEnd = ({ active, over, activatorEvent }: DragEndEvent) => {
    setDragged(null);
    if (activatorEvent instanceof KeyboardEvent) follow.current = String(active.id);
    if (over) onMove(String(active.id), over.id as StageId);
  };

  return (
    <div className="pipeline-board-wrap">
      {edges.left && (
        <button
          type="button"
          className="pipeline-scroll pipeline-scroll--left"
          aria-label="Scroll left to see earlier stages"
          onClick={() => scroller.current?.scrollBy({ left: -ARROW_SCROLL, behavior: 'smooth' })}
        >
          ‹
        </button>
      )}
      <div ref={scroller} className={`pipeline-board${edges.left ? ' fade-left' : ''}${edges.right ? ' fade-right' : ''}`} onScroll={measure}>
        <DndContext
          sensors={sensors}
          collisionDetection={columnUnder}
          onDragStart={onDragStart}
          onDragEnd={onDragEnd}
          onDragCancel={() => setDragged(null)}
          // Scroll sideways only near the board's very edges, so a column in view takes the drop.
          autoScroll={{ threshold: { x: 0.08, y: 0.2 } }}
        >
          {STAGES.map((stage) => (
            <Column key={stage.id} stage={stage} cards={columns[stage.id]} onOpen={onOpen} />
          ))}
          <DragOverlay dropAnimation={null}>
            {dragged && (
              <div className="pipeline-card pipeline-card--overlay">
                <CardText record={dragged} />
              </div>
            )}
          </DragOverlay>
        </DndContext>
      </div>
      {edges.right && (
        <button
          type="button"
          className="pipeline-scroll pipeline-scroll--right"
          aria-label="Scroll right to see more stages"
          onClick={() => scroller.current?.scrollBy({ left: ARROW_SCROLL, behavior: 'smooth' })}
        >
          ›
        </button>
      )}
    </div>
  );
});
