// A row of buttons that chooses one view of a tool.

interface Props<V extends string> {
  label: string;
  views: ReadonlyArray<{ id: V; label: string }>;
  value: V;
  onChange: (view: V) => void;
}

export function ViewSwitch<V extends string>({ label, views, value, onChange }: Props<V>) {
  return (
    <div className="gen-switch" role="group" aria-label={label}>
      {views.map((v) => (
        <button
          key={v.id}
          type="button"
          className={`gen-switch__button${v.id === value ? ' gen-switch__button--on' : ''}`}
          aria-pressed={v.id === value}
          onClick={() => onChange(v.id)}
        >
          {v.label}
        </button>
      ))}
    </div>
  );
}
