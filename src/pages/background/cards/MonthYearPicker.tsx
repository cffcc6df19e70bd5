import { useEffect, useState } from 'react';
import { pickerYears, splitYearMonth } from './cardList';

const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];

/** Month and year choices; reports "<year>-<month>" once both are chosen. */
export function MonthYearPicker({
  id,
  label,
  value,
  disabled,
  onChange,
}: {
  id: string;
  label: string;
  value: string;
  disabled?: boolean;
  onChange: (v: string) => void;
}) {
  const [parts, setParts] = useState(() => splitYearMonth(value));
  useEffect(() => setParts(splitYearMonth(value)), [value]);
  const years = pickerYears();
  const choose = (next: { year: string; month: string }) => {
    setParts(next);
    if (next.year && next.month) onChange(`${next.year}-${next.month}`);
  };
  return (
    <fieldset className="field month-year" disabled={disabled}>
      <legend className="field-label">{label}</legend>
      <div className="month-year-row">
        <select
          id={`${id}-month`}
          className="select"
          aria-label={`${label} month`}
          value={disabled ? '' : parts.month}
          onChange={(e) => choose({ ...parts, month: e.target.value })}
        >
          <option value="">Month</option>
          {MONTHS.map((m, i) => (
            <option key={m} value={String(i + 1).padStart(2, '0')}>
              {m}
            </option>
          ))}
        </select>
        <select
          id={`${id}-year`}
          className="select"
          aria-label={`${label} year`}
          value={disabled ? '' : parts.year}
          onChange={(e) => choose({ ...parts, year: e.target.value })}
        >
          <option value="">Year</option>
          {!years.includes(parts.year) && parts.year && <option value={parts.year}>{parts.year}</option>}
          {years.map((y) => (
            <option key={y} value={y}>
              {y}
            </option>
          ))}
        </select>
      </div>
    </fieldset>
  );
}
