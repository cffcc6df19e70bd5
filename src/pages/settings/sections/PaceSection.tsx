import { ReadBlock } from '../../../shared/components/ReadState';
import { Field } from '../../../shared/components/PageParts';
import { Switch } from '../../../shared/components/Switch';
import { addToast } from '../../../shared/toasts/store';
import { BROWSERS_MAX, BROWSERS_MIN, concurrencyNote, PACE_MAX, PACE_MIN } from '../form';
import { Section } from '../ui';
import type { SettingsState } from '../useSettingsState';

export function PaceSection({ s }: { s: SettingsState }) {
  const specs = s.fields?.systemSpecs;
  const recommended = specs?.recommendedBrowsers ?? 3;
  return (
    <Section id="pace" title="Pace & machine load" subtitle="How fast it goes, and how hard it works this machine.">
      <div className="field">
        <label className="field-label" htmlFor="concurrent-browsers">
          Concurrent browsers
        </label>
        <div className="inline-row">
          <input
            id="concurrent-browsers"
            className="input input-number"
            type="number"
            inputMode="numeric"
            min={BROWSERS_MIN}
            max={BROWSERS_MAX}
            step={1}
            value={s.form.concurrentBrowsers}
            onChange={(e) => s.update({ concurrentBrowsers: e.target.value })}
            onBlur={s.clampBrowserField}
            aria-describedby="concurrent-browsers-note"
          />
          {specs && specs.cpuCores > 0 && (
            <button
              type="button"
              className="button button-small"
              onClick={() => {
                s.update({ concurrentBrowsers: String(recommended) });
                addToast('info', `Set to ${recommended} based on your system.`);
              }}
            >
              Auto-detect
            </button>
          )}
        </div>
        <span id="concurrent-browsers-note" className="field-help">
          {concurrencyNote(specs ?? { ramGb: 0, cpuCores: 0, cpuPhysicalCores: 0, recommendedBrowsers: 3 })}
        </span>
      </div>
      <Switch
        checked={s.form.memorySaving}
        onChange={(memorySaving) => s.update({ memorySaving })}
        note="Limits each browser's renderer processes and cache size, saving roughly 110–320 MB per browser at the cost of slightly slower page loads."
      >
        Aggressive memory saving
      </Switch>
      <Field
        label={
          <>
            Global pace multiplier <span className="field-hint">1.0 = normal · 2.0 = slow (safest) · 0.5 = fast (riskier)</span>
          </>
        }
        htmlFor="pace-multiplier"
        help="Scales every board's pace. Each board's own Slow / Medium / Fast preset lives on its configuration page."
      >
        <input
          id="pace-multiplier"
          className="input input-number"
          type="number"
          inputMode="decimal"
          min={PACE_MIN}
          max={PACE_MAX}
          step={0.1}
          value={s.multiplier}
          disabled={!s.paceReady}
          onChange={(e) => s.setMultiplier(e.target.value)}
          onBlur={s.clampMultiplierField}
        />
        {!s.paceReady && (
          <ReadBlock read={s.reads.speed} what="the pace multiplier">
            {() => null}
          </ReadBlock>
        )}
      </Field>
    </Section>
  );
}
