// The pipeline board: which cards each column holds and shows, moves, and the strips' figures.
import { dateFormat, parseBackendDate } from '../../shared/domain/dates';
import type { ApplicationRecord } from '../../shared/domain/jobs';
import { isOnBoard, stageOf, STAGES, type Stage, type StageId } from '../../shared/domain/pipeline';

/** Cards a column shows at first, and per "Show more". */
export const PAGE_SIZE = 50;

export interface BoardView {
  /** Every completed application, whatever the filter. */
  completed: ApplicationRecord[];
  /** How many of them pass the filter. */
  shown: number;
  columns: Record<StageId, ApplicationRecord[]>;
}

/** Groups the completed applications that pass the filter (company, title and platform) into columns. */
export function boardView(records: readonly ApplicationRecord[], filter: string): BoardView {
  const needle = filter.trim().toLowerCase();
  const columns = Object.fromEntries(STAGES.map((s) => [s.id, [] as ApplicationRecord[]])) as Record<StageId, ApplicationRecord[]>;
  const completed: ApplicationRecord[] = [];
  let shown = 0;
  for (const r of records) {
    if (!isOnBoard(r)) continue;
    completed.push(r);
    if (needle && !`${r.company} ${r.title} ${r.platform}`.toLowerCase().includes(needle)) continue;
    shown++;
    columns[stageOf(r)]?.push(r);
  }
  return { completed, shown, columns };
}

/** The "Show more" button's figures, or null when the column shows everything. */
export function showMore(shownCount: number, total: number): { next: number; left: number } | null {
  const left = total - shownCount;
  return left > 0 ? { next: Math.min(PAGE_SIZE, left), left } : null;
}

/** The stage a dropped card gets, or null when nothing is to be sent. */
export function dropTarget(records: readonly ApplicationRecord[], id: string | null, stage: StageId): Stage | null {
  if (id === null) return null;
  const record = records.find((r) => r.id === id);
  if (!record || stageOf(record) === stage) return null;
  return STAGES.find((s) => s.id === stage) ?? null;
}

export const moveToast = (stage: Stage): string => (stage.outcome === null ? 'Moved back to Applied' : `Moved to ${stage.label}`);

/** A card's date: short month and day; nothing when it does not parse. */
export function cardDate(text: string, locale?: string): string {
  const d = parseBackendDate(text);
  return d ? dateFormat(locale, { month: 'short', day: 'numeric' }).format(d) : '';
}

/** A funnel tile's bar: at least 6 % of the tile when the first step has any. */
export function funnelBarWidth(count: number, first: number): number {
  return first > 0 ? Math.max(6, Math.round((count / first) * 100)) : 0;
}

/** Which sides the board can scroll to. */
export function scrollEdges(offset: number, visible: number, content: number): { left: boolean; right: boolean } {
  return { left: offset > 1, right: offset + visible < content - 1 };
}
