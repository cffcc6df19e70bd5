import { memo } from 'react';
import { BoardMark } from '../../shared/components/BoardMark';
import { ReadInline, type ReadView } from '../../shared/components/ReadState';
import { shortDateTime } from '../../shared/domain/dates';
import { useHour12 } from '../../shared/stores/clock';
import { NUMBER_FIELDS, resultNote, START_TIME_LABEL, START_TIME_GROUPS, statusTexts, todayText, type Editor, type NumberField, type Unit } from './logic';

interface Props {
  slug: string;
  name: string;
  editor: Editor;
  /** Today's sessions by board. */
  sessionsToday: ReadView<Readonly<Record<string, number>>>;
  expanded: boolean;
  onToggleOpen: (slug: string) => void;
  onChange: (slug: string, patch: Partial<Editor>) => void;
  onBlurNumber: (slug: string, field: NumberField) => void;
}

const OFFERED = new Set(START_TIME_GROUPS.flatMap((g) => g.times));

function NumberEntry(props: {
  id: string;
  label: string;
  note?: string;
  value: string;
  unit: Unit;
  onValue: (v: string) => void;
  onUnit: (u: Unit) => void;
  onBlur: () => void;
}) {
  const { id, label, note, value, unit, onValue, onUnit, onBlur } = props;
  return (
    <div className="field sched-field">
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      <div className="sched-number">
        <input
          id={id}
          className="input"
          inputMode="numeric"
          value={value}
          onChange={(e) => onValue(e.target.value)}
          onBlur={onBlur}
        />
        <select className="input" aria-label={`${label} unit`} value={unit} onChange={(e) => onUnit(e.target.value as Unit)}>
          <option value="min">min</option>
          <option value="hr">hr</option>
        </select>
      </div>
      {note && <span className="field-help">{note}</span>}
    </div>
  );
}

export const ScheduleCard = memo(function ScheduleCard(props: Props) {
  const { slug, name, editor: e, sessionsToday, expanded, onToggleOpen, onChange, onBlurNumber } = props;
  const hour12 = useHour12();
  const date = (text: string) => shortDateTime(text, hour12);
  const status = statusTexts(e, date);
  const note = resultNote(e.status, date);
  const set = (patch: Partial<Editor>) => onChange(slug, patch);
  const id = (field: string) => `sched-${slug}-${field}`;

  return (
    <li className={`sched-card${e.enabled ? ' sched-card--on' : ''}`} data-testid={`schedule-${slug}`}>
      <div className="sched-head">
        <button
          type="button"
          className="sched-open"
          aria-expanded={expanded}
          aria-controls={id('editor')}
          onClick={() => onToggleOpen(slug)}
        >
          <BoardMark slug={slug} size="sm" />
          <span className="sched-name">{name}</span>
          <span className={`badge ${e.enabled ? 'badge-sage' : 'badge-muted'}`}>{e.enabled ? 'Scheduled' : 'Off'}</span>
        </button>
        <button
          type="button"
          role="switch"
          aria-checked={e.enabled}
          className={`sched-switch${e.enabled ? ' sched-switch--on' : ''}`}
          aria-label={e.enabled ? `Turn ${name} off` : `Turn ${name} on`}
          onClick={() => set({ enabled: !e.enabled })}
        >
          {e.enabled ? 'On' : 'Off'}
        </button>
      </div>

      {expanded && (
        <div className="sched-editor" id={id('editor')}>
          <div className="field sched-field">
            <label className="field-label" htmlFor={id('start')}>
              {START_TIME_LABEL}
            </label>
            <select id={id('start')} className="input" value={e.startTime} onChange={(ev) => set({ startTime: ev.target.value })}>
              {!OFFERED.has(e.startTime) && <option value={e.startTime}>{e.startTime}</option>}
              {START_TIME_GROUPS.map((g) => (
                <optgroup key={g.label} label={g.label}>
                  {g.times.map((t) => (
                    <option key={t} value={t}>
                      {t}
                    </option>
                  ))}
                </optgroup>
              ))}
            </select>
          </div>
          {NUMBER_FIELDS.map((f) => (
            <NumberEntry
              key={f.field}
              id={id(f.field)}
              label={f.label}
              note={f.note}
              value={e[f.field]}
              unit={e[`${f.field}Unit`]}
              onValue={(v) => set({ [f.field]: v })}
              onUnit={(u) => set({ [`${f.field}Unit`]: u })}
              onBlur={() => onBlurNumber(slug, f.field)}
            />
          ))}
        </div>
      )}

      <dl className="sched-status">
        <div>
          <dt>Last run</dt>
          <dd>{status.lastRun}</dd>
        </div>
        <div>
          <dt>Next run</dt>
          <dd>{status.nextRun}</dd>
        </div>
        <div>
          <dt>Today</dt>
          <dd>
            <ReadInline read={sessionsToday} what="today's sessions">
              {(sessions) => todayText(sessions[slug] ?? 0)}
            </ReadInline>
          </dd>
        </div>
      </dl>
      {note && <p className="sched-note">{note}</p>}
    </li>
  );
});
