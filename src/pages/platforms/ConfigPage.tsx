import { useState, type InputHTMLAttributes, type ReactNode } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { readFresh } from '../../shared/query/fresh';
import { runConfigQuery } from '../../shared/domain/runConfig';
import { Link, useParams } from 'react-router-dom';
import { BoardMark } from '../../shared/components/BoardMark';
import { failureTextOrUnknown } from '../../shared/api/errorText';
import { Loading, QueryFailed, readMark, unreadReason, viewOf } from '../../shared/components/ReadState';
import { useDraft } from '../../shared/components/draft';
import { authPath, boardInfo, EXPERIENCE_LEVELS, isKnownBoard, logsPath, type ExperienceLevel } from '../../shared/domain/boards';
import { addToast } from '../../shared/toasts/store';
import { useRunConfig, useSaveRunConfig } from './api';
import { CapCard, JobsPerRunCard, PaceCard, ProxyCard } from './ConfigCards';
import {
  DEFAULT_RUN_CONFIG,
  experienceNote,
  filtersSavedText,
  JOB_TYPES,
  SALARY_RANGES,
  type RunConfig,
  type TextField,
} from './runConfig';
import './platforms.css';

function Field({ id, label, hint, children }: { id: string; label: string; hint?: string; children: ReactNode }) {
  return (
    <div className="form-field">
      <label htmlFor={id} className="form-label">
        {label} {hint && <span className="form-hint">{hint}</span>}
      </label>
      {children}
    </div>
  );
}

/** A fresh form per board. */
export default function ConfigRoute() {
  const { slug = '' } = useParams();
  return <ConfigPage key={slug} slug={slug} />;
}

function ConfigPage({ slug }: { slug: string }) {
  const { name } = boardInfo(slug);
  const config = useRunConfig(slug);
  const save = useSaveRunConfig(slug);
  const client = useQueryClient();
  const [rereading, setRereading] = useState(false);
  // The save posts the whole configuration: it reads it again and sends the user's changes over it.
  const draft = useDraft<RunConfig>(config.data, DEFAULT_RUN_CONFIG, {
    saving: save.isPending || rereading,
    reread: () => readFresh(client, runConfigQuery(slug)),
  });
  const form = draft.values;

  // A form that never loaded stays shut, so a save never writes the defaults over the stored filters.
  const disabled = config.data === undefined || save.isPending || rereading;
  const unread = unreadReason([{ what: `the ${name} filters`, read: config }]);
  const edit = <K extends keyof RunConfig>(key: K, value: RunConfig[K]) => draft.update({ [key]: value } as Partial<RunConfig>);
  const toggleLevel = (level: ExperienceLevel, on: boolean) =>
    edit(
      'experienceLevels',
      EXPERIENCE_LEVELS.map((l) => l.value).filter((l) => (l === level ? on : form.experienceLevels.includes(l))),
    );

  const submit = async () => {
    try {
      setRereading(true);
      const sent = await draft.fresh().finally(() => setRereading(false)).then((now) => now.values);
      const titles = await save.mutateAsync(sent);
      draft.markSaved(sent);
      addToast('success', filtersSavedText(titles.length));
      if (titles.length === 0) addToast('info', 'Add at least one job title before starting a run.');
    } catch (error) {
      addToast('error', `Could not save filters: ${failureTextOrUnknown(error)}`);
    }
  };

  const known = isKnownBoard(slug);
  const id = (field: string) => `config-${field}`;
  const input = (field: TextField, extra: InputHTMLAttributes<HTMLInputElement>) => (
    <input
      id={id(field)}
      value={form[field]}
      disabled={disabled}
      onChange={(e) => edit(field, e.target.value)}
      {...extra}
    />
  );
  const choice = (field: TextField, options: readonly { value: string; label: string }[]) => (
    <select id={id(field)} value={form[field]} disabled={disabled} onChange={(e) => edit(field, e.target.value)}>
      {options.map((o) => (
        <option key={o.value} value={o.value}>
          {o.label}
        </option>
      ))}
    </select>
  );

  return (
    <div className="page config-page">
      <Link className="crumb" to="/">
        ← Dashboard
      </Link>
      <header className="config-head">
        <BoardMark slug={slug} size="lg" />
        <div className="config-head-text">
          <h1 className="page-title">{name} filters</h1>
          <p className="page-subtitle config-subtitle">Tell this platform exactly which jobs count.</p>
        </div>
        <div className="config-head-links">
          <Link className="button" to={authPath(slug)}>
            Sign-in
          </Link>
          <Link className="button" to={logsPath(slug)}>
            Logs
          </Link>
        </div>
      </header>

      <QueryFailed what={`the ${name} filters`} query={config} />
      <div className="config-layout">
        {/* Until the stored filters are read, the form holds defaults: it is shut and marked so. */}
        <form
          className="card config-form"
          noValidate
          aria-label={`${name} search filters`}
          {...readMark(viewOf(config))}
          onSubmit={(e) => {
            e.preventDefault();
            void submit();
          }}
        >
          {config.isPending && <Loading what={`the ${name} filters`} />}
          <Field id={id('titles')} label="Job titles" hint="comma-separated">
            <textarea
              id={id('titles')}
              rows={2}
              value={form.jobTitles}
              disabled={disabled}
              placeholder="e.g., Software Engineer, Full Stack Developer"
              onChange={(e) => edit('jobTitles', e.target.value)}
            />
            {form.jobTitlesInherited && form.resolvedJobTitles.length > 0 && (
              <p className="form-note">
                Searching {form.resolvedJobTitles.join(', ')} — from your profile. Type here to use different titles for{' '}
                {name} only.
              </p>
            )}
          </Field>
          <Field id={id('locations')} label="Locations" hint="comma-separated">
            {input('locations', { placeholder: 'e.g., San Francisco, New York' })}
          </Field>
          <div className="form-row">
            <Field id={id('maxDistance')} label="Max distance" hint="miles">
              {input('maxDistance', { type: 'number', min: 0 })}
            </Field>
            <Field id={id('minSalary')} label="Minimum salary">
              {input('minSalary', { type: 'number', min: 0 })}
            </Field>
          </div>
          <Field id={id('excludeKeywords')} label="Exclude keywords" hint="comma-separated">
            {input('excludeKeywords', { placeholder: 'e.g., contract, temp, freelance' })}
          </Field>
          <div className="form-row">
            <Field id={id('salaryRange')} label="Salary range">
              {choice('salaryRange', SALARY_RANGES)}
            </Field>
            <Field id={id('jobType')} label="Job type">
              {choice('jobType', JOB_TYPES)}
            </Field>
          </div>
          <fieldset className="form-field form-fieldset">
            <legend className="form-label">
              Experience level <span className="form-hint">tick any; none ticked skips only manager and executive titles</span>
            </legend>
            <div className="form-checks">
              {EXPERIENCE_LEVELS.map((l) => (
                <label key={l.value} className="form-check">
                  <input
                    type="checkbox"
                    checked={form.experienceLevels.includes(l.value)}
                    disabled={disabled}
                    onChange={(e) => toggleLevel(l.value, e.target.checked)}
                  />
                  {l.label}
                </label>
              ))}
            </div>
            <p className="form-note">
              Titles that name a level you didn’t tick (Junior…, …Manager, Director…) are skipped on every site.{' '}
              {experienceNote(slug, name)}
            </p>
          </fieldset>
          <label className="form-check form-check-block">
            <input
              type="checkbox"
              checked={form.enabled}
              disabled={disabled}
              onChange={(e) => edit('enabled', e.target.checked)}
            />
            <span>
              Enable {name} automation
              <span className="form-note">When off, this platform is skipped during runs.</span>
            </span>
          </label>
          <div className="form-actions">
            {draft.dirty && <span className="unsaved-marker">Unsaved</span>}
            <button type="submit" className="button button-primary" disabled={disabled} title={unread ?? undefined}>
              {save.isPending ? 'Saving…' : 'Save filters'}
            </button>
          </div>
        </form>

        <aside className="config-side" aria-label={`${name} run settings`}>
          {known && <PaceCard slug={slug} name={name} />}
          {known && <JobsPerRunCard slug={slug} name={name} />}
          <CapCard slug={slug} name={name} />
          {known && <ProxyCard slug={slug} name={name} />}
        </aside>
      </div>
    </div>
  );
}
