import { memo } from 'react';
import { Link } from 'react-router-dom';
import { BoardMark, TierBadge } from '../../shared/components/BoardMark';
import { KeptTag, ReadInline, readMark, type Kept, type ReadView } from '../../shared/components/ReadState';
import { authPath, configPath, logsPath, type BoardRecord, type CardView } from '../../shared/domain/boards';
import type { CardAction, CardActionKind } from './cardActions';

const RUN_KINDS = new Set<CardActionKind>(['start', 'try-again', 'pause', 'resume', 'stop', 'force-stop']);
/** The actions chosen from the card's state and cap: unknown while a fact of either is unread. */
const JUDGED_KINDS = new Set<CardActionKind>(['start', 'try-again', 'raise-cap', 'add-job-title', 'finish-setup', 'sign-in', 'configure']);
const STARTS = new Set<CardActionKind>(['start', 'try-again', 'raise-cap']);

/** A fact the card's state or cap stands on that was not read: what it is, its read, and why nothing starts. */
export interface CardUnread {
  view: ReadView<unknown>;
  what: string;
  reason: string;
}

interface Props {
  board: BoardRecord;
  view: CardView;
  /** Set while a fact the card's state or cap stands on is unread. */
  unread: CardUnread | null;
  /** Set while a fact the card's state or cap stands on is kept after a failed re-read: it may be out of date. */
  kept: Kept | null;
  actions: CardAction[];
  expanded: boolean;
  /** A start, pause or stop of some board is in flight. */
  busy: boolean;
  onAction: (board: BoardRecord, kind: CardActionKind) => void;
  onToggle: (slug: string) => void;
  onOpen: (slug: string) => void;
}

export const BoardCard = memo(function BoardCard({ board, view, unread, kept, actions, expanded, busy, onAction, onToggle, onOpen }: Props) {
  const { slug, name } = board;
  const waiting = view.state === 'pausing' || view.state === 'stopping';
  return (
    <li
      id={`board-card-${slug}`}
      className={`board-card board-card--${view.state}${view.emphasised ? ' board-card--emphasis' : ''}`}
      data-testid={`board-card-${slug}`}
      data-state={view.state}
    >
      <div className="board-card-head">
        <BoardMark slug={slug} />
        <div className="board-card-title">
          <button type="button" className="board-card-name" title={`Open ${name}`} onClick={() => onOpen(slug)}>
            {name}
          </button>
          <TierBadge tier={board.tier} />
        </div>
        <button
          type="button"
          className="icon-button board-card-chevron"
          aria-label={expanded ? `Collapse ${name}` : `Manage ${name}`}
          aria-expanded={expanded}
          onClick={() => onToggle(slug)}
        >
          <svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true" className={expanded ? 'open' : ''}>
            <path d="M4 6l4 4 4-4" fill="none" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" />
          </svg>
        </button>
      </div>

      {unread ? (
        <p className="board-card-status" data-testid="card-status">
          <ReadInline read={unread.view} what={unread.what}>
            {() => null}
          </ReadInline>
        </p>
      ) : (
        <p className={`board-card-status${view.capReached ? ' board-card-status--capped' : ''}`} data-testid="card-status">
          {view.statusLine}
          {kept && <KeptTag quiet status what={kept.what} view={kept.view} />}
        </p>
      )}
      <div className={`card-bar${view.capReached && !unread ? ' card-bar--capped' : ''}`} aria-hidden="true">
        <span style={{ width: `${unread ? 0 : view.barPercent}%` }} />
      </div>

      <div className="board-card-actions">
        {waiting && <span className="spinner" role="status" aria-label={`${name} is ${view.state}`} />}
        {actions.map((a) => (
          <button
            key={a.kind}
            type="button"
            className={`button${a.primary ? ' button-primary' : ''}${a.kind === 'stop' || a.kind === 'force-stop' ? ' button-danger' : ''}`}
            title={unread && STARTS.has(a.kind) ? unread.reason : kept && STARTS.has(a.kind) ? kept.reason : a.title}
            aria-label={`${a.label} ${name}`}
            disabled={(busy && RUN_KINDS.has(a.kind)) || (unread !== null && STARTS.has(a.kind))}
            {...(unread && JUDGED_KINDS.has(a.kind) ? readMark(unread.view) : {})}
            onClick={() => onAction(board, a.kind)}
          >
            {(a.label === 'Starting…' || a.label === 'Resuming…') && <span className="spinner" aria-hidden="true" />}
            {a.label}
          </button>
        ))}
      </div>

      {expanded && (
        <div className="board-card-more">
          <p className="board-card-hint">{view.hint}</p>
          <div className="board-card-links">
            {/* Its words stand on the card's state: marked while that waits on a read. */}
            <Link to={authPath(slug)} {...(unread ? readMark(unread.view) : {})}>
              {view.state === 'sign-in' ? 'Sign in' : 'Re-sign in'}
            </Link>
            <Link to={configPath(slug)}>Configure</Link>
            <Link to={logsPath(slug)}>Logs</Link>
          </div>
        </div>
      )}
    </li>
  );
});
