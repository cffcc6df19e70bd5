import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
  type KeyboardCoordinateGetter,
} from '@dnd-kit/core';
import { rectSortingStrategy, SortableContext, useSortable } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { useEffect, useRef, useState } from 'react';
import { Chart } from './charts';
import { chartTitle, reorder, type ChartId } from './chartList';
import type { ChartColours } from './chartOptions';
import type { ChartFilters } from './queries';

interface BoardProps {
  charts: readonly ChartId[];
  onReorder: (next: ChartId[]) => void;
  onRemove: (id: ChartId) => void;
  filters: ChartFilters;
  enabled: boolean;
  colours: ChartColours;
}

const RESIZE_AFTER_FULLSCREEN_MS = 350;

const STEPS: Record<string, number> = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };

/** Arrow keys carry a picked-up chart one place on or back in the list, whatever the layout. */
const listKeys: KeyboardCoordinateGetter = (event, { context: { active, over, droppableRects, collisionRect } }) => {
  const step = STEPS[event.code];
  const order = active?.data.current?.sortable?.items as string[] | undefined;
  if (!step || !order || !collisionRect) return undefined;
  event.preventDefault();
  const from = order.indexOf(String(over?.id ?? active!.id));
  const target = droppableRects.get(order[Math.max(0, Math.min(order.length - 1, from + step))]);
  if (!target) return undefined;
  return {
    x: target.left + (target.width - collisionRect.width) / 2,
    y: target.top + (target.height - collisionRect.height) / 2,
  };
};

function ChartCard({ id, onRemove, ...chart }: { id: ChartId; onRemove: (id: ChartId) => void } & Omit<BoardProps, 'charts' | 'onReorder' | 'onRemove'>) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({ id });
  const card = useRef<HTMLElement | null>(null);
  const [fullscreen, setFullscreen] = useState(false);
  const title = chartTitle(id);

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const onChange = () => {
      setFullscreen(document.fullscreenElement === card.current);
      clearTimeout(timer);
      timer = setTimeout(() => window.dispatchEvent(new Event('resize')), RESIZE_AFTER_FULLSCREEN_MS);
    };
    document.addEventListener('fullscreenchange', onChange);
    return () => {
      document.removeEventListener('fullscreenchange', onChange);
      clearTimeout(timer);
    };
  }, []);

  const toggleFullscreen = () => {
    const request = document.fullscreenElement ? document.exitFullscreen?.() : card.current?.requestFullscreen?.();
    void request?.catch(() => undefined);
  };

  return (
    <section
      ref={(el) => {
        setNodeRef(el);
        card.current = el;
      }}
      className={`chart-card${isDragging ? ' chart-card--dragging' : ''}${fullscreen ? ' chart-card--fullscreen' : ''}`}
      style={{ transform: CSS.Translate.toString(transform), transition }}
      aria-label={title}
      data-chart={id}
    >
      <header className="chart-card__head">
        <h3 className="chart-card__title">{title}</h3>
        <div className="chart-card__controls">
          {!fullscreen && (
            <button
              type="button"
              ref={setActivatorNodeRef}
              className="icon-button chart-card__grip"
              aria-label={`Drag to reorder ${title}`}
              title="Drag to reorder"
              {...attributes}
              {...listeners}
            >
              ⠿
            </button>
          )}
          <button type="button" className="icon-button" aria-label={`Remove chart ${title}`} title="Remove chart" onClick={() => onRemove(id)}>
            ✕
          </button>
          <button
            type="button"
            className="icon-button"
            aria-label={fullscreen ? 'Exit fullscreen' : `Fullscreen ${title}`}
            title={fullscreen ? 'Exit fullscreen' : 'Fullscreen'}
            onClick={toggleFullscreen}
          >
            {fullscreen ? '⤡' : '⤢'}
          </button>
        </div>
      </header>
      <div className="chart-card__body">
        <Chart id={id} title={title} fullscreen={fullscreen} {...chart} />
      </div>
    </section>
  );
}

/** The displayed charts, two to a row on wide windows, reordered by dragging their grips. */
export function ChartBoard({ charts, onReorder, onRemove, ...chart }: BoardProps) {
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 4 } }),
    useSensor(KeyboardSensor, { coordinateGetter: listKeys }),
  );
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    onReorder(reorder(charts, active.id as ChartId, over.id as ChartId));
  };
  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
      <SortableContext items={charts as ChartId[]} strategy={rectSortingStrategy}>
        <div className="chart-board">
          {charts.map((id) => (
            <ChartCard key={id} id={id} onRemove={onRemove} {...chart} />
          ))}
        </div>
      </SortableContext>
    </DndContext>
  );
}
