// The Profile tab: contact details, location, languages, role and pay, summary.
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { useMutation } from '../../../shared/query/mutation';
import { TagList } from '../../../shared/components/TagList';
import { profileQueryOptions, refreshAfterProfileSave, saveProfile, useProfileRecord } from '../../../shared/domain/profile';
import { readFresh } from '../../../shared/query/fresh';
import { withReason } from '../../../shared/toasts/failure';
import { addToast } from '../../../shared/toasts/store';
import { KeptFacts, Loading, readFailed, readMark, unreadReason, viewOf } from '../../../shared/components/ReadState';
import { useDraft } from '../../../shared/components/draft';
import { scrollToSection, useScrollSpy } from '../../../shared/components/scrollSpy';
import { Field, PageHeader, SideNav } from '../../../shared/components/PageParts';
import { LoadFailure } from '../ui';
import { useAutoPopulate } from '../../../shared/components/autopopulate/useAutoPopulate';
import { COUNTRY_CHOICES, COUNTRY_CODES, ENGLISH_LEVELS, SALARY_TYPES, STATE_CHOICES, type Choice } from './choices';
import {
  editCityOrState,
  editField,
  EMPTY_FORM,
  formFromRecord,
  incompleteSections,
  percentComplete,
  profileTabSaveBody,
  sectionMark,
  sectionProgress,
  sectionsToGoText,
  shownCountryCode,
  withStoredChoice,
  type ProfileForm,
  type SectionId,
  type SectionProgress,
} from './profileForm';

const sectionDomId = (id: SectionId) => `profile-section-${id}`;

const OPTIONAL_COUNTS: Partial<Record<SectionId, number>> = { personal: 1, location: 6, languages: 1, transition: 1 };

export default function ProfileTab() {
  const client = useQueryClient();
  const record = useProfileRecord();
  const stored = useMemo(() => (record.data ? formFromRecord(record.data) : undefined), [record.data]);
  // The save writes the whole record: it reads the profile again and sends the user's changes over it.
  const draft = useDraft<ProfileForm>(stored, EMPTY_FORM, {
    reread: async () => formFromRecord(await readFresh(client, profileQueryOptions)),
  });
  const form = draft.values;
  // Page-only: sent by no call, so it never marks the form unsaved.
  const [salaryType, setSalaryType] = useState('Annual');
  const autoPopulate = useAutoPopulate();

  const progress = sectionProgress(form);
  const [optionalOpen, setOptionalOpen] = useState<Partial<Record<SectionId, boolean>>>({});
  const openedFromRecord = useRef(false);
  useEffect(() => {
    if (!stored || openedFromRecord.current) return;
    openedFromRecord.current = true;
    const withData = sectionProgress(stored).filter((s) => s.hasOptional).map((s) => [s.id, true]);
    setOptionalOpen((o) => ({ ...Object.fromEntries(withData), ...o }));
  }, [stored]);

  const save = useMutation({
    mutationFn: async () => {
      const { values } = await draft.fresh();
      await saveProfile(profileTabSaveBody(values, client.getQueryData(profileQueryOptions.queryKey)));
      return values;
    },
    onSuccess: (values) => {
      addToast('success', 'Profile saved');
      draft.markSaved(values);
      void refreshAfterProfileSave(client);
    },
    onError: (e) => addToast('error', withReason('Failed to save profile', e)),
  });

  const loadFailed = readFailed(record);
  // Saving an empty form over a profile not read would erase it: the save waits for it.
  const unread = unreadReason([{ what: 'your profile', read: record }]);

  const set = <K extends keyof ProfileForm>(key: K) => (value: ProfileForm[K]) => draft.update(editField(key, value));
  const text = (key: keyof ProfileForm) => ({
    value: form[key] as string,
    onChange: (e: { target: { value: string } }) => set(key)(e.target.value as never),
  });

  // "Career transition" is listed only when it holds a reason for leaving.
  const listed = progress.filter((s) => s.id !== 'transition' || s.hasOptional);
  const activeNav = useScrollSpy(listed.map((s) => sectionDomId(s.id)), 80);
  const bySection = Object.fromEntries(progress.map((s) => [s.id, s])) as Record<SectionId, SectionProgress>;

  const optionalToggle = (id: SectionId) =>
    !optionalOpen[id] && (
      <button type="button" className="button button-small optional-toggle" onClick={() => setOptionalOpen({ ...optionalOpen, [id]: true })}>
        Show optional fields ({OPTIONAL_COUNTS[id]})
      </button>
    );

  return (
    <div className="page profile-tab">
      <PageHeader title="Your profile" subtitle="Everything a recruiter wants to ask before they ask." unsaved={draft.dirty}>
        <button type="button" className="button" onClick={autoPopulate.open}>
          Auto-populate from resume
        </button>
        <button
          type="button"
          className="button button-primary"
          disabled={save.isPending || unread !== null}
          title={unread ?? undefined}
          {...readMark(viewOf(record))}
          onClick={() => save.mutate()}
        >
          {save.isPending ? 'Saving…' : 'Save profile'}
        </button>
      </PageHeader>

      {loadFailed && <LoadFailure what="your profile" error={record.error} onRetry={() => void record.refetch()} />}
      <KeptFacts facts={[{ what: 'your profile', read: record }]} />
      {record.isPending && <Loading what="your profile" />}

      {/* The form waits for the stored profile: empty fields would read as an empty profile. */}
      {stored && (
        <>
          <ProgressBanner progress={progress} onAutoPopulate={autoPopulate.open} />

          <div className="with-side-nav">
            <div className="section-stack">
              <Section id="personal" title="Personal information" subtitle="How to reach you. Name, email, phone." progress={bySection.personal}>
                <div className="field-grid">
                  <Field label="Full name" htmlFor="p-full-name">
                    <input id="p-full-name" className="input" autoComplete="name" {...text('fullName')} />
                  </Field>
                  <Field label="Email" htmlFor="p-email">
                    <input id="p-email" type="email" className="input" autoComplete="email" {...text('email')} />
                  </Field>
                  <Field label="Country code" htmlFor="p-country-code">
                    <Select id="p-country-code" value={shownCountryCode(form)} choices={COUNTRY_CODES} onChange={set('countryCode')} />
                  </Field>
                  <Field label="Phone" htmlFor="p-phone">
                    <input id="p-phone" type="tel" className="input" autoComplete="tel-national" {...text('phone')} />
                  </Field>
                  {optionalOpen.personal && (
                    <Field label="Preferred name" htmlFor="p-preferred-name">
                      <input id="p-preferred-name" className="input" {...text('preferredName')} />
                    </Field>
                  )}
                </div>
                {optionalToggle('personal')}
              </Section>

              <Section id="location" title="Location" subtitle="Primary location and the nearby cities you'd consider." progress={bySection.location}>
                <div className="field-grid">
                  <Field label="Location" htmlFor="p-location">
                    <input id="p-location" className="input" placeholder="City, State" {...text('location')} />
                  </Field>
                </div>
                {optionalOpen.location ? (
                  <div className="field-grid optional-fields">
                    <Field label="Street address" htmlFor="p-street">
                      <input id="p-street" className="input" autoComplete="street-address" {...text('streetAddress')} />
                    </Field>
                    <Field label="City" htmlFor="p-city">
                      <input
                        id="p-city"
                        className="input"
                        value={form.city}
                        onChange={(e) => draft.update(editCityOrState(form, 'city', e.target.value))}
                      />
                    </Field>
                    <Field label="State" htmlFor="p-state">
                      <Select
                        id="p-state"
                        value={form.state}
                        choices={withStoredChoice(STATE_CHOICES, form.state)}
                        onChange={(v) => draft.update(editCityOrState(form, 'state', v))}
                      />
                    </Field>
                    <Field label="ZIP" htmlFor="p-zip">
                      <input id="p-zip" className="input" autoComplete="postal-code" {...text('zip')} />
                    </Field>
                    <Field label="Country" htmlFor="p-country">
                      <Select id="p-country" value={form.country} choices={withStoredChoice(COUNTRY_CHOICES, form.country)} onChange={set('country')} />
                    </Field>
                    <Field label="Nearby cities" htmlFor="p-nearby" wide>
                      <TagList id="p-nearby" value={form.nearbyCities} onChange={set('nearbyCities')} placeholder="Add a nearby city..." />
                    </Field>
                  </div>
                ) : (
                  optionalToggle('location')
                )}
              </Section>

              <Section id="online" title="Online presence" subtitle="Links the bot can include when forms ask for them." progress={bySection.online}>
                <div className="field-grid">
                  <Field label="LinkedIn URL" htmlFor="p-linkedin" wide>
                    <input id="p-linkedin" type="url" className="input" placeholder="https://www.linkedin.com/in/your-name" {...text('linkedinUrl')} />
                  </Field>
                </div>
              </Section>

              <Section id="languages" title="Languages" subtitle="English level plus anything else you speak." progress={bySection.languages}>
                <div className="field-grid">
                  <Field label="English proficiency" htmlFor="p-english">
                    <Select id="p-english" value={form.englishProficiency} choices={withStoredChoice(ENGLISH_LEVELS, form.englishProficiency)} onChange={set('englishProficiency')} />
                  </Field>
                  {optionalOpen.languages && (
                    <Field label="Other languages" htmlFor="p-languages" wide>
                      <TagList id="p-languages" value={form.languages} onChange={set('languages')} placeholder="Add a language..." />
                    </Field>
                  )}
                </div>
                {optionalToggle('languages')}
              </Section>

              <Section id="professional" title="Professional" subtitle="Role, experience, and pay expectations." progress={bySection.professional}>
                <div className="field-grid">
                  <Field label="Job title" htmlFor="p-title">
                    <input id="p-title" className="input" {...text('jobTitle')} />
                  </Field>
                  <Field label="Years of experience" htmlFor="p-years">
                    <input id="p-years" type="number" min={0} max={70} className="input" {...text('yearsOfExperience')} />
                  </Field>
                  <Field label="Desired salary" htmlFor="p-salary">
                    <input id="p-salary" className="input" placeholder="150000" {...text('desiredSalary')} />
                  </Field>
                  <Field label="Salary type" htmlFor="p-salary-type">
                    <Select id="p-salary-type" value={salaryType} choices={SALARY_TYPES} onChange={setSalaryType} />
                  </Field>
                </div>
              </Section>

              <Section
                id="summary"
                title="Professional summary"
                subtitle="A short paragraph — reused for cover letters and long-form answers."
                progress={bySection.summary}
              >
                <label className="visually-hidden" htmlFor="p-summary">
                  Professional summary
                </label>
                <textarea id="p-summary" className="textarea" rows={4} {...text('summary')} />
              </Section>

              <Section
                id="transition"
                title="Career transition"
                subtitle="Optional. Some applications ask why you're leaving — answer once, reuse everywhere."
                progress={bySection.transition}
              >
                {optionalOpen.transition ? (
                  <>
                    <label className="visually-hidden" htmlFor="p-reason">
                      Reason for leaving
                    </label>
                    <textarea id="p-reason" className="textarea" rows={3} {...text('reasonForLeaving')} />
                  </>
                ) : (
                  <div className="card-row">
                    <span className="field-help">Add a career-transition answer (optional).</span>
                    {optionalToggle('transition')}
                  </div>
                )}
              </Section>
            </div>

            <SideNav
              items={listed.map((s) => ({ id: sectionDomId(s.id), label: s.nav, mark: sectionMark(s) }))}
              active={activeNav}
              onGo={scrollToSection}
            />
          </div>
        </>
      )}
      {autoPopulate.dialog}
    </div>
  );
}

function Select({ id, value, choices, onChange }: { id: string; value: string; choices: readonly Choice[]; onChange: (v: string) => void }) {
  return (
    <select id={id} className="select" value={value} onChange={(e) => onChange(e.target.value)}>
      {choices.map((c) => (
        <option key={c.value} value={c.value}>
          {c.label}
        </option>
      ))}
    </select>
  );
}

function Section({
  id,
  title,
  subtitle,
  progress,
  children,
}: {
  id: SectionId;
  title: string;
  subtitle: string;
  progress: SectionProgress;
  children: ReactNode;
}) {
  const mark = sectionMark(progress);
  const accent = progress.complete && progress.total > 0 ? 'complete' : progress.filled > 0 ? 'partial' : 'untouched';
  return (
    <section id={sectionDomId(id)} className={`card profile-section accent-${accent}`} aria-labelledby={`${sectionDomId(id)}-title`}>
      <div className="card-row">
        <h2 id={`${sectionDomId(id)}-title`} className="card-title">
          {title}
        </h2>
        {mark === 'complete' && <span className="badge badge-sage">Complete</span>}
      </div>
      <p className="card-subtitle">{subtitle}</p>
      {children}
    </section>
  );
}

function ProgressBanner({ progress, onAutoPopulate }: { progress: SectionProgress[]; onAutoPopulate: () => void }) {
  const percent = percentComplete(progress);
  if (percent >= 100) return null;
  const open = incompleteSections(progress);
  if (percent < 20) {
    return (
      <div className="notice notice-sky progress-banner">
        <div>
          <p className="notice-title">
            {percent}% · {sectionsToGoText(open.length, true)}
          </p>
          <p className="notice-text">
            <strong>Skip the typing.</strong> Import from your resume in seconds — upload one and we’ll do the rest.
          </p>
        </div>
        <button type="button" className="button button-primary" onClick={onAutoPopulate}>
          Auto-populate
        </button>
      </div>
    );
  }
  return (
    <div className="notice notice-amber progress-banner">
      <p className="notice-title">
        {percent}% · {sectionsToGoText(open.length, false)}
      </p>
      <div className="progress-jumps">
        {open.map((s) => (
          <button
            key={s.id}
            type="button"
            className="button button-small"
            aria-label={`Jump to ${s.nav} ${s.filled}/${s.total}`}
            onClick={() => scrollToSection(sectionDomId(s.id))}
          >
            {s.nav} {s.filled}/{s.total}
          </button>
        ))}
      </div>
    </div>
  );
}
