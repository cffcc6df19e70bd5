import { useNavigate } from 'react-router-dom';
import { failureTextOrUnknown } from '../../../shared/api/errorText';
import { Switch } from '../../../shared/components/Switch';
import { TryAgain } from '../../../shared/components/ReadState';
import { resetWalkthrough, WALKTHROUGH_PATH } from '../../../shared/domain/walkthrough';
import { useLaunchAtSignIn, useSetLaunchAtSignIn } from '../../../features/launchAtSignIn/launchAtSignIn';
import { toggleTheme, useThemeStore } from '../../../shared/stores/theme';
import { failedWith } from '../../../shared/toasts/failure';
import { addToast } from '../../../shared/toasts/store';
import { RadioGroup, Section } from '../ui';
import type { SettingsState } from '../useSettingsState';

const ONLY_IN_APP_SHORT = 'Only available in the installed Corvane app.';

function LaunchAtSignIn() {
  const state = useLaunchAtSignIn();
  const set = useSetLaunchAtSignIn();
  const unsupported = state.data === 'unsupported';
  const failure = set.isError ? `Couldn't change the sign-in setting: ${failureTextOrUnknown(set.error)}` : null;
  return (
    <div className="settings-group">
      <Switch
        checked={state.data === 'on'}
        disabled={state.isPending || state.isError || unsupported || set.isPending}
        onChange={(next) =>
          set.mutate(next ? 'on' : 'off', {
            onSuccess: (now) =>
              addToast(
                'success',
                now === 'on' ? 'Corvane will start in the tray when you sign in.' : 'Corvane will no longer start when you sign in.',
              ),
            onError: failedWith("Couldn't change the sign-in setting"),
          })
        }
        note="Timed runs only happen while Corvane is open. With this on, it opens by itself when you sign in — quietly, as a tray icon without a window."
      >
        Start Corvane when I sign in to my computer
      </Switch>
      {unsupported && <p className="field-help">{ONLY_IN_APP_SHORT}</p>}
      {failure && <p className="danger-text">{failure}</p>}
      {state.isError && (
        <p className="danger-text">
          {state.error instanceof Error && state.error.message ? state.error.message : "Couldn't check this setting."}{' '}
          <TryAgain className="link-button" onRetry={() => void state.refetch()} />
        </p>
      )}
    </div>
  );
}

export function AppSection({ s }: { s: SettingsState }) {
  const theme = useThemeStore((t) => t.theme);
  const navigate = useNavigate();
  return (
    <Section id="app" title="This app" subtitle="Starting with your computer, theme, time format, and the status bar.">
      <LaunchAtSignIn />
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
      <div className="settings-group">
        <h3 className="group-title">Setup walkthrough</h3>
        <p className="field-help">The first-run guide: your background, site sign-in, search settings and the never-apply list.</p>
        <div className="button-row">
          <button
            type="button"
            className="button"
            onClick={() => {
              resetWalkthrough();
              navigate(WALKTHROUGH_PATH);
            }}
          >
            Run setup walkthrough
          </button>
        </div>
      </div>
    </Section>
  );
}
