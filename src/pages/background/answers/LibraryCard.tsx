import { memo } from 'react';
import { IconButton } from '../../../shared/components/QaParts';
import { categoryLabel, usedText, type LibraryEntry } from './entries';

export interface LibraryCardProps {
  entry: LibraryEntry;
  selected: boolean;
  busy: boolean;
  onSelect: (id: string, selected: boolean) => void;
  onToggle: (entry: LibraryEntry) => void;
  onEdit: (entry: LibraryEntry) => void;
  onDelete: (entry: LibraryEntry) => void;
}

const COVERED = {
  profile: { label: 'In Profile', tip: 'This question is already answered on your Profile page' },
  preferences: { label: 'In Preferences', tip: 'This question is already answered on your Preferences page' },
} as const;

export const LibraryCard = memo(function LibraryCard({ entry, selected, busy, onSelect, onToggle, onEdit, onDelete }: LibraryCardProps) {
  const covered = entry.covered ? COVERED[entry.coveredBy ?? 'preferences'] : null;
  const classes = ['qa-card', 'library-card'];
  if (!entry.active) classes.push('qa-card--faded');
  if (selected) classes.push('qa-card--selected');
  return (
    <article className={classes.join(' ')}>
      <input
        type="checkbox"
        className="library-card__select"
        checked={selected}
        aria-label={`Select ${entry.question}`}
        onChange={(e) => onSelect(entry.id, e.target.checked)}
      />
      <div className="library-card__body">
        <h3 className="qa-card__question">{entry.question}</h3>
        <p className="qa-card__answer">{entry.answer}</p>
        <div className="qa-meta">
          {entry.category !== '' && <span className="badge badge-muted">{categoryLabel(entry.category)}</span>}
          {covered && (
            <span className="badge badge-sky" title={covered.tip}>
              {covered.label}
            </span>
          )}
          {entry.tags.map((t) => (
            <span key={t} className="qa-tag">
              #{t}
            </span>
          ))}
          <span className="qa-muted">{usedText(entry.usageCount)}</span>
          {!entry.active && <span className="badge badge-amber">inactive</span>}
        </div>
      </div>
      <div className="qa-card__actions">
        <IconButton
          icon={entry.active ? 'pause' : 'play'}
          label={entry.active ? 'Deactivate' : 'Activate'}
          disabled={busy}
          onClick={() => onToggle(entry)}
        />
        <IconButton icon="edit" label="Edit answer" disabled={busy} onClick={() => onEdit(entry)} />
        <IconButton icon="delete" label={`Delete ${entry.question}`} title="Delete" disabled={busy} onClick={() => onDelete(entry)} />
      </div>
    </article>
  );
});
