import { useId, useState, type ReactNode } from 'react';
import {
  actionBadge,
  allSelected,
  fieldLabel,
  GROUP_TITLES,
  isSelectable,
  isSkip,
  verifyBadge,
  workDates,
  type Group,
  type PlanItem,
  type ProfileDiff,
  type Row,
} from '../../domain/autopopulate/plan';
import { valueText } from '../../domain/json';

const texts = (v: unknown) => (Array.isArray(v) ? v.map(valueText).filter(Boolean) : []);
const joinDot = (...parts: unknown[]) => parts.map(valueText).filter(Boolean).join(' · ');

interface Props {
  group: Group;
  rows: readonly Row[];
  disabled: boolean;
  onSelectAll: (selected: boolean) => void;
  onRow: (index: number, change: (row: Row) => Row) => void;
}

/** One collapsible group of the plan. */
export function PlanGroup({ group, rows, disabled, onSelectAll, onRow }: Props) {
  const [open, setOpen] = useState(true);
  const id = useId();
  const anySelectable = rows.some(isSelectable);
  const all = allSelected(rows);
  return (
    <section className="ap-group">
      <div className="ap-group-header">
        <button type="button" className="ap-group-toggle" aria-expanded={open} aria-controls={id} onClick={() => setOpen(!open)}>
          <span aria-hidden="true">{open ? '▾' : '▸'}</span> {GROUP_TITLES[group]} ({rows.length})
        </button>
        {anySelectable && (
          <button type="button" className="button button-small" disabled={disabled} onClick={() => onSelectAll(!all)}>
            {all ? 'Deselect all' : 'Select all'}
          </button>
        )}
      </div>
      {open && (
        <ul id={id} className="ap-rows">
          {rows.map((row, i) => (
            <PlanRow key={i} group={group} row={row} disabled={disabled} onChange={(change) => onRow(i, change)} />
          ))}
        </ul>
      )}
    </section>
  );
}

function PlanRow({
  group,
  row,
  disabled,
  onChange,
}: {
  group: Group;
  row: Row;
  disabled: boolean;
  onChange: (change: (row: Row) => Row) => void;
}) {
  const skip = isSkip(row);
  const verify = verifyBadge(row);
  const title = rowTitle(group, row);
  const setExtracted = (key: string, value: string) =>
    onChange((r) => ({ ...r, extracted: { ...(r as PlanItem).extracted, [key]: value } }));
  return (
    <li className={skip ? 'ap-row ap-row-skip' : 'ap-row'}>
      <input
        type="checkbox"
        className="ap-check"
        checked={row.selected && !skip}
        disabled={disabled || !isSelectable(row)}
        aria-label={`Apply ${title}`}
        onChange={(e) => onChange((r) => ({ ...r, selected: e.target.checked }))}
      />
      <div className="ap-row-main">
        <div className="ap-row-title">
          <strong>{title}</strong>
          {group === 'skills' && <span className="ap-muted">{valueText((row as PlanItem).extracted.category)}</span>}
          <span className={skip ? 'badge badge-muted' : 'badge badge-sky'}>{actionBadge(row.action)}</span>
          {verify && (
            <span className="badge badge-amber" title={verify.title}>
              {verify.text}
            </span>
          )}
        </div>
        {group === 'profile_diffs' ? (
          <DiffDetail diff={row as ProfileDiff} skip={skip} disabled={disabled} title={title} onChange={onChange} />
        ) : (
          <ItemDetail group={group} item={row as PlanItem} skip={skip} disabled={disabled} onEdit={setExtracted} />
        )}
      </div>
    </li>
  );
}

function rowTitle(group: Group, row: Row): string {
  if (group === 'profile_diffs') return fieldLabel((row as ProfileDiff).field);
  const e = (row as PlanItem).extracted;
  switch (group) {
    case 'skills':
      return valueText(e.skill_name);
    case 'work':
      return `${valueText(e.job_title)} @ ${valueText(e.company_name)}`;
    case 'education':
      return valueText(e.institution_name);
    default:
      return valueText(e.name);
  }
}

function DiffDetail({
  diff,
  skip,
  disabled,
  title,
  onChange,
}: {
  diff: ProfileDiff;
  skip: boolean;
  disabled: boolean;
  title: string;
  onChange: (change: (row: Row) => Row) => void;
}) {
  const current = valueText(diff.current_value);
  if (skip) return current ? <p className="ap-muted">kept: {current}</p> : null;
  return (
    <div className="ap-diff">
      {current && <p className="ap-muted">current: {current}</p>}
      <input
        className="input"
        aria-label={`New ${title}`}
        value={valueText(diff.new_value)}
        disabled={disabled}
        onChange={(e) => onChange((r) => ({ ...r, new_value: e.target.value }))}
      />
    </div>
  );
}

/** Editable texts of a row that will be applied (none for a skipped one). */
function EditPair({
  fields,
  skip,
  disabled,
  onEdit,
}: {
  fields: [label: string, key: string, value: unknown][];
  skip: boolean;
  disabled: boolean;
  onEdit: (key: string, value: string) => void;
}) {
  if (skip) return null;
  return (
    <div className="ap-edit">
      {fields.map(([label, key, value]) => (
        <label key={key} className="field">
          <span className="field-label">{label}</span>
          <input className="input" value={valueText(value)} disabled={disabled} onChange={(e) => onEdit(key, e.target.value)} />
        </label>
      ))}
    </div>
  );
}

function ItemDetail({
  group,
  item,
  skip,
  disabled,
  onEdit,
}: {
  group: Group;
  item: PlanItem;
  skip: boolean;
  disabled: boolean;
  onEdit: (key: string, value: string) => void;
}) {
  const e = item.extracted;
  const tech = (list: unknown) => {
    const t = texts(list).slice(0, 6);
    return t.length ? <p className="ap-muted">Tech: {t.join(', ')}</p> : null;
  };
  let detail: ReactNode = null;
  switch (group) {
    case 'work': {
      const n = texts(e.achievements).length;
      detail = (
        <>
          <EditPair skip={skip} disabled={disabled} onEdit={onEdit} fields={[['Title', 'job_title', e.job_title], ['Company', 'company_name', e.company_name]]} />
          <p className="ap-muted">{joinDot(workDates(e), e.location)}</p>
          {valueText(e.description) && <p>{valueText(e.description)}</p>}
          {tech(e.technologies_used)}
          {n > 0 && <p className="ap-muted">{n} achievement{n === 1 ? '' : 's'}</p>}
        </>
      );
      break;
    }
    case 'education':
      detail = (
        <>
          <EditPair
            skip={skip}
            disabled={disabled}
            onEdit={onEdit}
            fields={[['School', 'institution_name', e.institution_name], ['Field of study', 'field_of_study', e.field_of_study]]}
          />
          <p className="ap-muted">{joinDot(e.degree_type || e.degree, e.field_of_study, e.graduation_year)}</p>
        </>
      );
      break;
    case 'certifications':
      detail = <p className="ap-muted">{joinDot(e.issuer, valueText(e.credential_id) && `ID: ${valueText(e.credential_id)}`)}</p>;
      break;
    case 'projects':
      detail = (
        <>
          {valueText(e.description) && <p>{valueText(e.description)}</p>}
          {tech(e.technologies)}
        </>
      );
      break;
    default:
      break;
  }
  return <div className="ap-detail">{detail}</div>;
}
