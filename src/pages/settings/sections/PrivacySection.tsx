import { useEffect } from 'react';
import { Switch } from '../../../shared/components/Switch';
import { useSettingsRead } from '../../../shared/domain/settings';
import { readPrivacy } from '../read';
import { CRASH_CONSENT_KEY } from '../../../features/errors/crash';
import { writeStorage } from '../../../shared/stores/storage';
import { addToast } from '../../../shared/toasts/store';
import { useSavePrivacy, type PrivacyField } from '../api';
import { Section } from '../ui';
import { failedSo } from '../../../shared/toasts/failure';

/** The local copy of the crash switch that the crash screen reads; only what the backend holds. */
const mirrorCrashConsent = (on: boolean) => writeStorage(CRASH_CONSENT_KEY, on ? '1' : '0');

export function PrivacySection() {
  const read = useSettingsRead();
  const save = useSavePrivacy();
  const privacy = read.data ? readPrivacy(read.data) : null;

  const storedCrash = privacy?.crashReportingEnabled;
  useEffect(() => {
    if (storedCrash !== undefined) mirrorCrashConsent(storedCrash);
  }, [storedCrash, read.dataUpdatedAt]);

  const shown = (field: PrivacyField, stored: boolean) =>
    save.isPending && save.variables?.field === field ? save.variables.value : stored;

  const change = (field: PrivacyField, value: boolean) =>
    save.mutate(
      { field, value },
      {
        onSuccess: () => {
          if (field === 'crash_reporting_enabled') mirrorCrashConsent(value);
          addToast('success', 'Privacy preference saved');
        },
        onError: failedSo('Your privacy preference was not saved.'),
      },
    );

  return (
    <Section
      id="privacy"
      title="Privacy"
      subtitle="Everything is stored locally — your jobs, answers, resumes, and credentials never leave this machine."
    >
      {privacy?.betaBuild && (
        <div className="notice notice-sky">
          <div>
            <p className="notice-title">Beta build — diagnostics are on</p>
            <p className="notice-text">
              During the beta, anonymous usage telemetry and crash reports are on by default. They never include résumés,
              application data or credentials, and you can turn them off below.
            </p>
          </div>
        </div>
      )}
      <Switch
        checked={shown('telemetry_enabled', privacy?.telemetryEnabled ?? false)}
        disabled={!privacy || save.isPending}
        onChange={(v) => change('telemetry_enabled', v)}
        note="Which screens and features get used, counted anonymously. No job, résumé or account details."
      >
        Send anonymous usage telemetry
      </Switch>
      <Switch
        checked={shown('crash_reporting_enabled', privacy?.crashReportingEnabled ?? false)}
        disabled={!privacy || save.isPending}
        onChange={(v) => change('crash_reporting_enabled', v)}
        note="When Corvane crashes: the error, the app version and an anonymous device id."
      >
        Send crash reports
      </Switch>
    </Section>
  );
}
