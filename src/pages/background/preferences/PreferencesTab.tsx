// Required application questions, then the application preferences.
import { useMemo } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useMutation } from '../../../shared/query/mutation';
import { apiClient } from '../../../shared/api/client';
import { withReason } from '../../../shared/toasts/failure';
import { addToast } from '../../../shared/toasts/store';
import { KeptFacts, Loading, readFailed, readMark, unreadReason, viewOf } from '../../../shared/components/ReadState';
import { preferenceKeys, refreshAfterSave } from '../calls';
import { useDraft } from '../../../shared/components/draft';
import { readFresh } from '../../../shared/query/fresh';
import { scrollToSection, useScrollSpy } from '../../../shared/components/scrollSpy';
import { PageHeader, SideNav } from '../../../shared/components/PageParts';
import { LoadFailure, YesNo } from '../ui';
import {
  answersFooterText,
  answersSavedText,
  DEFAULT_PREFS,
  explicitCount,
  PREF_SECTIONS,
  QUESTIONS,
  readAnswers,
  readPreferences,
  unansweredRequired,
  type Answers,
  type PrefSpec,
  type Prefs,
} from './preferences';

const UNANSWERED: Answers = Object.fromEntries(QUESTIONS.map((q) => [q.key, null]));

const preferencesQuery = {
  queryKey: preferenceKeys.preferences,
  queryFn: async ({ signal }: { signal?: AbortSignal }) => readPreferences(await apiClient.get('/api/application-preferences', { signal })),
};

const answersQuery = {
  queryKey: preferenceKeys.sensitive,
  queryFn: async ({ signal }: { signal?: AbortSignal }) =>
    readAnswers(await apiClient.get('/api/application-preferences/sensitive', { signal })),
};

export default function PreferencesTab() {
  const client = useQueryClient();
  const query = useQuery(preferencesQuery);
  // The save writes every preference: it reads them again and sends the user's changes over them.
  const draft = useDraft<Prefs>(query.data, DEFAULT_PREFS, { reread: () => readFresh(client, preferencesQuery) });
  const prefs = draft.values;
  const loadFailed = readFailed(query);
  const answers = useRequiredAnswers();

  const save = useMutation({
    mutationFn: async () => {
      const { values } = await draft.fresh();
      await apiClient.post('/api/application-preferences', values);
      return values;
    },
    onSuccess: (values) => {
      addToast('success', 'Preferences saved');
      draft.markSaved(values);
      void refreshAfterSave(client, preferenceKeys.preferences);
    },
    onError: (e) => addToast('error', withReason('Could not save preferences', e)),
  });
  // Saving over preferences not read would erase the stored ones: it waits for them.
  const unread = unreadReason([{ what: 'your preferences', read: query }]);
  // The page's save also sends answers the user changed above it, which are easy to miss.
  const onSave = () => {
    if (answers.draft.dirty) answers.onSave();
    save.mutate();
  };

  const ids = PREF_SECTIONS.map((s) => `pref-section-${s.id}`);
  const active = useScrollSpy(ids, 100);

  return (
    <div className="page preferences-tab">
      <PageHeader
        title="Application preferences"
        subtitle="The defaults the bot uses on every application. Answer once, the bot reuses everywhere."
        unsaved={draft.dirty || answers.draft.dirty}
      >
        <button
          type="button"
          className="button button-primary"
          disabled={save.isPending || answers.save.isPending || unread !== null}
          title={unread ?? undefined}
          {...readMark(viewOf(query))}
          onClick={onSave}
        >
          {save.isPending ? 'Saving…' : 'Save preferences'}
        </button>
      </PageHeader>

      <RequiredQuestions {...answers} />

      {loadFailed && <LoadFailure what="your preferences" error={query.error} onRetry={() => void query.refetch()} />}
      <KeptFacts facts={[{ what: 'your preferences', read: query }]} />

      {query.isPending && <Loading what="your preferences" />}
      {/* The choices wait for the stored ones: defaults would read as your answers. */}
      {query.data && (
        <>
          <div className="with-side-nav">
            <div className="section-stack">
              {PREF_SECTIONS.map((section) => (
                <section key={section.id} id={`pref-section-${section.id}`} className="card" aria-labelledby={`pref-${section.id}-title`}>
                  <h2 id={`pref-${section.id}-title`} className="card-title">
                    {section.title}
                  </h2>
                  <p className="card-subtitle">{section.subtitle}</p>
                  <div className="pref-rows">
                    {section.prefs.map((p) => (
                      <PrefRow key={p.key} spec={p} value={prefs[p.key]} onChange={(v) => draft.update({ [p.key]: v })} />
                    ))}
                  </div>
                  {section.id === 'eeo' && (
                    <p className="field-help eeo-count">
                      {explicitCount(prefs)} of these are explicitly set; the rest fall back to "prefer not to answer."
                    </p>
                  )}
                </section>
              ))}
            </div>
            <SideNav items={PREF_SECTIONS.map((s) => ({ id: `pref-section-${s.id}`, label: s.nav }))} active={active} onGo={scrollToSection} />
          </div>
        </>
      )}
    </div>
  );
}

function PrefRow({ spec, value, onChange }: { spec: PrefSpec; value: boolean | string; onChange: (v: boolean | string) => void }) {
  const id = `pref-${spec.key}`;
  if (spec.kind === 'yesno') {
    return (
      <div className="pref-row">
        <div>
          <p className="pref-label" id={`${id}-label`}>
            {spec.label}
          </p>
          {spec.description && <p className="field-help">{spec.description}</p>}
        </div>
        <YesNo label={spec.label} value={value as boolean} onChange={onChange} />
      </div>
    );
  }
  const v = String(value);
  const choices = spec.keepsStored && v && !spec.choices.some((c) => c.value === v) ? [...spec.choices, { value: v, label: v }] : spec.choices;
  return (
    <div className="pref-row">
      <label className="pref-label" htmlFor={id}>
        {spec.label}
      </label>
      <select id={id} className="select pref-select" value={v} onChange={(e) => onChange(e.target.value)}>
        {choices.map((c) => (
          <option key={c.value} value={c.value}>
            {c.label}
          </option>
        ))}
      </select>
    </div>
  );
}

function useRequiredAnswers() {
  const client = useQueryClient();
  const query = useQuery(answersQuery);
  // The save writes all ten answers: it reads them again and sends the user's changes over them.
  const draft = useDraft<Answers>(query.data, UNANSWERED, { reread: () => readFresh(client, answersQuery) });
  const loadFailed = readFailed(query);

  const save = useMutation({
    mutationFn: async () => {
      const { values } = await draft.fresh();
      await apiClient.post('/api/application-preferences/sensitive', values);
      return values;
    },
    onSuccess: (values) => {
      addToast('success', answersSavedText(unansweredRequired(values)));
      draft.markSaved(values);
      void refreshAfterSave(client, preferenceKeys.sensitive);
    },
    onError: (e) => addToast('error', withReason('Could not save your answers.', e)),
  });
  // Drawn only once the answers were read.
  const onSave = () => save.mutate();
  return { query, draft, save, onSave, loadFailed };
}

function RequiredQuestions({ query, draft, save, onSave, loadFailed }: ReturnType<typeof useRequiredAnswers>) {
  const answers = draft.values;
  const open = useMemo(() => unansweredRequired(answers), [answers]);

  return (
    <section className="card required-questions" aria-labelledby="required-title">
      <h2 id="required-title" className="card-title">
        Required application questions
      </h2>
      <p className="card-subtitle">
        Nearly every application asks these. Corvane never answers them for you — you choose, and we use your answer. You must answer the
        required ones before you can start applying.
      </p>
      {loadFailed && <LoadFailure what="your answers" error={query.error} onRetry={() => void query.refetch()} />}
      <KeptFacts facts={[{ what: 'your answers', read: query }]} />
      {query.isPending && <Loading what="your answers" />}
      {query.data && (
        <>
          <ul className="question-list">
            {QUESTIONS.map((q) => {
              const value = answers[q.key];
              const needs = q.required && value === null;
              return (
                <li key={q.key} className={needs ? 'question needs-answer' : 'question'}>
                  <div>
                    <p className="question-text">
                      {q.text}{' '}
                      {needs && <span className="badge badge-amber">Needs answer</span>}
                      {!q.required && <span className="badge badge-muted">Optional</span>}
                    </p>
                    {q.help && <p className="field-help">{q.help}</p>}
                  </div>
                  <YesNo label={q.text} value={value} onChange={(v) => draft.update({ [q.key]: v })} />
                </li>
              );
            })}
          </ul>
          <div className="card-row question-footer">
            <span className={open === 0 ? 'answers-status done' : 'answers-status'}>{answersFooterText(open)}</span>
            {/* Beside the button that saves them: the page's own marker is far above. */}
            {draft.dirty && <span className="unsaved-marker question-footer-marker">Unsaved changes</span>}
            <button
              type="button"
              className="button button-primary"
              disabled={save.isPending || query.isPending}
              onClick={onSave}
            >
              {save.isPending ? 'Saving…' : 'Save answers'}
            </button>
          </div>
        </>
      )}
    </section>
  );
}
