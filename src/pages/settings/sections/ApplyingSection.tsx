import { ReadBlock } from '../../../shared/components/ReadState';
import { Field } from '../../../shared/components/PageParts';
import { Switch } from '../../../shared/components/Switch';
import { useReviewEnabled } from '../../../features/review/review';
import { useSetReviewEnabled } from '../../../features/review/reviewSwitch';
import { addToast } from '../../../shared/toasts/store';
import { useSetTailoring, useTailoring } from '../api';
import { RadioGroup, Section } from '../ui';
import type { SettingsState } from '../useSettingsState';

function ReviewSwitch() {
  const state = useReviewEnabled();
  const set = useSetReviewEnabled();
  return (
    <Switch
      checked={state.data?.enabled === true}
      read={{ what: 'review mode', read: state }}
      disabled={set.isPending}
      onChange={(next) =>
        set.mutate(next, {
          onSuccess: ({ enabled }) =>
            addToast(
              'success',
              enabled
                ? 'Review mode is on. Each application will pause for your approval.'
                : 'Review mode is off. Applications submit automatically.',
            ),
          onError: () => addToast('error', 'Could not save the review-mode preference. Try again.'),
        })
      }
      note="Each job pauses on its cover letter, screening answers and AI-filled custom fields until you approve, skip or stop the run. Keep it on while the defaults are new to you."
    >
      Review every application before submitting
    </Switch>
  );
}

function TailoringSwitch() {
  const state = useTailoring();
  const set = useSetTailoring();
  return (
    <Switch
      checked={state.data?.enabled === true}
      read={{ what: 'résumé tailoring', read: state }}
      disabled={set.isPending}
      onChange={(next) =>
        set.mutate(next, {
          onSuccess: ({ enabled: on }) =>
            addToast(
              'success',
              on
                ? 'Per-job resume tailoring is on. Each apply uses an AI-tailored variant.'
                : 'Per-job resume tailoring is off. Your master resume is used as-is.',
            ),
          onError: () => addToast('error', 'Could not save the tailoring preference. Try again.'),
        })
      }
      note="The AI reorders and lightly rephrases your master résumé's bullets for each job — it never invents experience, dates or titles. A tailored résumé is kept for 24 hours per job."
    >
      Generate a tailored resume per job
    </Switch>
  );
}

export function ApplyingSection({ s }: { s: SettingsState }) {
  return (
    <Section id="applying" title="Applying" subtitle="What happens on each job, and how much you watch.">
      <ReviewSwitch />
      <TailoringSwitch />
      <RadioGroup
        legend="Browser windows"
        name="browser-windows"
        value={s.form.browserVisible ? 'visible' : 'headless'}
        options={[
          { value: 'visible', label: 'Visible (show browser) — watch it work, recommended' },
          { value: 'headless', label: 'Headless (hidden) — runs in the background' },
        ]}
        onChange={(v) => s.update({ browserVisible: v === 'visible' })}
      />
      <Field
        label="Location to use when a platform has none set"
        htmlFor="fallback-location"
        help="Used only when a board's own configuration has no location. Indeed and Dice don't run when neither has one."
      >
        <input
          id="fallback-location"
          className="input"
          placeholder="Remote · United States"
          value={s.location}
          disabled={!s.locationReady}
          onChange={(e) => s.setLocation(e.target.value)}
        />
        {!s.locationReady && (
          <ReadBlock read={s.reads.jobSearch} what="the fallback location">
            {() => null}
          </ReadBlock>
        )}
      </Field>
    </Section>
  );
}
