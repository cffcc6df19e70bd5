import { ACTIONS, CONDITIONS, FIELDS, ruleSentence, type FilterRule } from './rules';

/** The open rule: its name, the "If the … then …" line and "Done". */
export function RuleEditor({
  rule,
  busy,
  onChange,
  onDone,
}: {
  rule: FilterRule;
  busy: boolean;
  onChange: (rule: FilterRule) => void;
  onDone: () => void;
}) {
  const set = (patch: Partial<FilterRule>) => onChange({ ...rule, ...patch });
  const id = `rule-${rule.id}`;
  return (
    <div className="rule-editor">
      <div className="field">
        <label className="field-label" htmlFor={`${id}-name`}>
          Rule name (for your reference)
        </label>
        <input id={`${id}-name`} className="input" placeholder="Rule name" value={rule.name} onChange={(e) => set({ name: e.target.value })} />
      </div>
      <div className="rule-line">
        <span>If the</span>
        <select className="select" aria-label="Field" value={rule.field} onChange={(e) => set({ field: e.target.value })}>
          {FIELDS.map((f) => (
            <option key={f.value} value={f.value}>
              {f.label}
            </option>
          ))}
        </select>
        <select className="select" aria-label="Condition" value={rule.condition} onChange={(e) => set({ condition: e.target.value })}>
          {CONDITIONS.map((c) => (
            <option key={c.value} value={c.value}>
              {c.label}
            </option>
          ))}
        </select>
        <input className="input rule-value" aria-label="Value" placeholder="Value" value={rule.value} onChange={(e) => set({ value: e.target.value })} />
        <span>then</span>
        <select className="select" aria-label="Action" value={rule.action} onChange={(e) => set({ action: e.target.value })}>
          {ACTIONS.map((a) => (
            <option key={a.value} value={a.value}>
              {a.label}
            </option>
          ))}
        </select>
      </div>
      <p className="rule-preview">“{ruleSentence(rule)}”</p>
      <div className="dialog-actions">
        <button type="button" className="button button-primary" disabled={busy} onClick={onDone}>
          Done
        </button>
      </div>
    </div>
  );
}
