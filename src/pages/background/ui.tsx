// Small building blocks of the background tabs.
import { LoadFailed } from '../../shared/components/LoadFailed';
import './background.css';

/** A "Yes" / "No" pair; the pressed one is highlighted. */
export function YesNo({
  value,
  onChange,
  label,
  disabled,
}: {
  value: boolean | null;
  onChange: (v: boolean) => void;
  label: string;
  disabled?: boolean;
}) {
  return (
    <div className="yes-no" role="group" aria-label={label}>
      {([true, false] as const).map((v) => (
        <button
          key={String(v)}
          type="button"
          className={value === v ? 'yes-no-button pressed' : 'yes-no-button'}
          aria-pressed={value === v}
          disabled={disabled}
          onClick={() => onChange(v)}
        >
          {v ? 'Yes' : 'No'}
        </button>
      ))}
    </div>
  );
}

/**
 * A failed read: saving stays refused until the stored values arrive, so that
 * a save never writes empty fields over them.
 */
export function LoadFailure({ what, error, onRetry }: { what: string; error: unknown; onRetry: () => void }) {
  return (
    <LoadFailed what={what} error={error} onRetry={onRetry}>
      Saving is off until it loads, so nothing stored is overwritten.
    </LoadFailed>
  );
}

export function SkeletonCards({ count }: { count: number }) {
  return (
    <div className="card-stack" aria-busy="true" aria-label="Loading">
      {Array.from({ length: count }, (_, i) => (
        <div key={i} className="skeleton-card" />
      ))}
    </div>
  );
}

