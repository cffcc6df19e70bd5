import { Switch } from '../../components/Switch';
import { toggleTheme, useThemeStore } from '../../stores/theme';
import { RadioGroup, Section } from '../ui';
import type { SettingsState } from '../useSettingsState';

export function AppSection({ s }: { s: SettingsState }) {
  const theme = useThemeStore((t) => t.theme);
  return (
    <Section id="app" title="This app" subtitle="Starting with your computer, theme, time format, and the status bar.">
      <div className="field">
        <span className="field-label">Theme</span>
        <div className="button-row">
          <button type="button" className="button" onClick={() => s.update({ theme: toggleTheme() })}>
            Toggle theme (currently {theme})
          </button>
        </div>
      </div>
      <RadioGroup
        legend="Time format"
        name="time-format"
        value={s.form.timeFormat}
        options={[
          { value: '12h', label: '12-hour' },
          { value: '24h', label: '24-hour' },
        ]}
        onChange={(timeFormat) => s.update({ timeFormat })}
      />
      <Switch checked={s.form.ticker} onChange={(ticker) => s.update({ ticker })}>
        Show Bible verse ticker in status bar
      </Switch>
    </Section>
  );
}
