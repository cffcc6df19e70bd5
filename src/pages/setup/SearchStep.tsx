import { useQueries, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState, type ReactNode } from 'react';
import { changedFields, useDraft } from '../../shared/components/draft';
import { readFresh } from '../../shared/query/fresh';
import { failureTextOrUnknown } from '../../shared/api/errorText';
import { TagList } from '../../shared/components/TagList';
import { dataOf, hasData, KeptFacts, LoadFailed, Loading, ReadBlock, ReadInline, unreadReason, viewOf, type ReadView } from '../../shared/components/ReadState';
import type { BoardRecord } from '../../shared/domain/boards';
import { filterRulesQuery, ruleBody } from '../../shared/domain/filterRules';
import { createResponseRule, refreshResponseRules } from '../../shared/domain/responseRules';
import { refreshAfterRunConfigSave, runConfigQuery, saveRunConfig, type RunConfig } from '../../shared/domain/runConfig';
import { addToast } from '../../shared/toasts/store';
import { useWorkCompanies } from './calls';
import { employerSuggestions, inheritedTitles, skipRules, submitSearchStep, type BoardCard } from './logic';

/** A board card's fields. */
interface Edits {
  jobTitles: string;
  locations: string;
}

const BLANK: Edits = { jobTitles: '', locations: '' };
const NO_EDITS: Record<string, Edits> = {};

const NONE: never[] = [];
const LOADING: ReadView<never> = { state: 'loading' };

const LIST_FIELDS = [
  { key: 'jobTitles', label: 'Job titles', placeholder: 'e.g., Software Engineer, Full Stack Developer' },
  { key: 'locations', label: 'Locations', placeholder: 'e.g., Austin, TX, Remote' },
] as const;

/**
 * Step 3's state and view; `submit` saves it and answers whether the walkthrough
 * may go on. Its reads start when the step is first shown, after steps 1 and 2.
 * `signedInView` is the signed-in boards: until it is read no card is drawn.
 */
export function useSearchStep(
  signedInView: ReadView<readonly BoardRecord[]>,
  shown: boolean,
): { view: ReactNode; submit: () => Promise<boolean>; unread: string | null } {
  const client = useQueryClient();
  const signedIn = dataOf(signedInView) ?? NONE;
  const configs = useQueries({ queries: signedIn.map((b) => ({ ...runConfigQuery(b.slug), enabled: shown })) });
  const rulesRead = useQuery({ ...filterRulesQuery, enabled: shown });
  const rulesView = viewOf(rulesRead);
  // Saving waits for the stored rules (`unread`): until then none are compared with.
  const rules = dataOf(rulesView) ?? NONE;
  const workRead = useWorkCompanies(shown);
  const [companies, setCompanies] = useState<string[]>([]);
  const [titles, setTitles] = useState<string[]>([]);

  // One form over the boards' configurations: each card's fields follow its newest read where the user left them.
  const configViews = signedIn.map((_, i): ReadView<RunConfig> => (configs[i] ? viewOf(configs[i]) : LOADING));
  const stored: Record<string, Edits> = {};
  signedIn.forEach((b, i) => {
    const view = configViews[i];
    if (hasData(view)) stored[b.slug] = { jobTitles: view.data.jobTitles, locations: view.data.locations };
  });
  // A save posts a board's whole configuration: it reads them again and sends the user's changes over them.
  const draft = useDraft<Record<string, Edits>>(stored, NO_EDITS, {
    reread: async () => {
      const read = await Promise.all(signedIn.map((b) => readFresh(client, runConfigQuery(b.slug))));
      return Object.fromEntries(read.map((c, i) => [signedIn[i].slug, { jobTitles: c.jobTitles, locations: c.locations }]));
    },
  });
  const changed = new Set(draft.changed as string[]);

  const cards: BoardCard[] = signedIn.map((b, i) => {
    const view = configViews[i];
    const config: RunConfig | null = dataOf(view) ?? null;
    const e = draft.values[b.slug];
    return {
      slug: b.slug,
      name: b.name,
      config,
      jobTitles: e?.jobTitles ?? '',
      locations: e?.locations ?? '',
      edited: changed.has(b.slug),
    };
  });

  const edit = (slug: string, patch: Partial<Edits>) =>
    draft.update((all) => ({ ...all, [slug]: { ...(all[slug] ?? BLANK), ...patch } }));

  const submit = async () => {
    let created = false;
    let now: Awaited<ReturnType<typeof draft.fresh>>;
    try {
      now = await draft.fresh();
    } catch (error) {
      addToast('error', `Could not save filters: ${failureTextOrUnknown(error)}`);
      return false;
    }
    const edited = new Set(changedFields(now.base, now.values));
    const sent = cards.map((c) => ({
      ...c,
      config: client.getQueryData<RunConfig>(runConfigQuery(c.slug).queryKey) ?? c.config,
      jobTitles: now.values[c.slug]?.jobTitles ?? '',
      locations: now.values[c.slug]?.locations ?? '',
      edited: edited.has(c.slug),
    }));
    try {
      return await submitSearchStep(sent, { companies, titles, rules }, {
        saveConfig: async (slug, config) => {
          const active = await saveRunConfig(slug, config);
          refreshAfterRunConfigSave(client, slug);
          return active;
        },
        createRule: async (rule) => {
          await createResponseRule(ruleBody(rule));
          created = true;
        },
        toast: addToast,
        onCardSaved: (slug) => {
          const card = sent.find((c) => c.slug === slug);
          if (card) draft.markSaved({ [slug]: { jobTitles: card.jobTitles, locations: card.locations } });
        },
        errorText: failureTextOrUnknown,
      });
    } finally {
      // Rules made before a failure count as existing on the next try.
      if (created) await refreshResponseRules(client);
    }
  };

  // Current employers are offered once work history is read; until then the line says why not.
  const workView = viewOf(workRead);
  const existing = skipRules(rules).map((r) => r.value.trim()).filter(Boolean);

  const view = (
    <div className="setup-step-body">
      <section className="card setup-section" aria-labelledby="setup-search-title">
        <h3 className="card-title" id="setup-search-title">
          Search settings
        </h3>
        <p className="card-subtitle">
          Per site. Titles and locations are the two that matter; everything else has sensible defaults you can tune later on
          each site's Configure page.
        </p>
        <KeptFacts
          facts={[
            { what: 'your sign-ins', read: signedInView },
            ...signedIn.map((b, i) => ({ what: `the ${b.name} search settings`, read: configViews[i] })),
          ]}
        />
        {!hasData(signedInView) ? (
          <ReadBlock read={signedInView} what="your sign-ins">
            {() => null}
          </ReadBlock>
        ) : cards.length === 0 ? (
          <p className="field-help">No sites signed in yet — go back a step.</p>
        ) : (
          <div className="setup-cards">
            {cards.map((c, i) => {
              const inherited = inheritedTitles(c);
              return (
                <div key={c.slug} className="setup-board-card" data-testid={`setup-search-${c.slug}`}>
                  <div className="card-row">
                    <span className="setup-board-title">{c.name}</span>
                    {c.edited && <span className="unsaved-marker">Unsaved</span>}
                  </div>
                  {configViews[i].state === 'failed' ? (
                    <LoadFailed what={`the ${c.name} search settings`} error={configViews[i].error} onRetry={configViews[i].retry} />
                  ) : !c.config ? (
                    <Loading what={`the ${c.name} search settings`} />
                  ) : (
                    LIST_FIELDS.map((f) => (
                    <div key={f.key} className="field">
                      <label className="field-label" htmlFor={`setup-${f.key}-${c.slug}`}>
                        {f.label} <span className="field-help">— comma-separated</span>
                      </label>
                      <input
                        id={`setup-${f.key}-${c.slug}`}
                        className="input"
                        placeholder={f.placeholder}
                        value={c[f.key]}
                        disabled={!c.config}
                        onChange={(e) => edit(c.slug, { [f.key]: e.target.value })}
                      />
                      {f.key === 'jobTitles' && inherited && <span className="field-help">{inherited}</span>}
                    </div>
                    ))
                  )}
                </div>
              );
            })}
          </div>
        )}
      </section>

      <section className="card setup-section" aria-labelledby="setup-never-title">
        <h3 className="card-title" id="setup-never-title">
          Never apply to
        </h3>
        <p className="card-subtitle">
          Companies and job titles the bot must skip — your current employer, for a start. Checked before every application,
          on every site.
        </p>
        <KeptFacts
          facts={[
            { what: 'your work history', read: workView },
            { what: 'your filter rules', read: rulesView },
          ]}
        />
        <div className="field">
          <label className="field-label" htmlFor="setup-never-companies">
            Companies
          </label>
          <TagList id="setup-never-companies" value={companies} onChange={setCompanies} placeholder="Add a company…" />
          {!hasData(workView) ? (
            <div className="setup-suggestions">
              <span className="field-help">Your current employer:</span>
              <ReadInline read={workView} what="your work history">
                {() => null}
              </ReadInline>
            </div>
          ) : (
            <EmployerSuggestions
              suggestions={employerSuggestions(workView.data, companies, rules)}
              onAdd={(s) => setCompanies((list) => [...list, s])}
            />
          )}
        </div>
        <div className="field">
          <label className="field-label" htmlFor="setup-never-titles">
            Job titles
          </label>
          <TagList id="setup-never-titles" value={titles} onChange={setTitles} placeholder="Add a job title…" />
        </div>
        {!hasData(rulesView) ? (
          <p className="field-help">
            <span>Already skipping:</span>{' '}
            <ReadInline read={rulesView} what="your filter rules">
              {() => null}
            </ReadInline>
          </p>
        ) : (
          existing.length > 0 && (
            <p className="field-help">
              <span>Already skipping:</span> {existing.join(', ')}.
            </p>
          )
        )}
        <p className="field-help">Saved as filter rules when you continue — edit them any time under Dashboard → Filter rules.</p>
      </section>
    </div>
  );
  // Saving writes each signed-in board's configuration, checks the stored rules and offers the current employer: it waits for all.
  const unread = unreadReason([
    { what: 'your sign-ins', read: signedInView },
    { what: 'your filter rules', read: rulesRead },
    { what: 'your work history', read: workRead },
    ...signedIn.map((b, i) => ({ what: `the ${b.name} search settings`, read: configViews[i] })),
  ]);
  return { view, submit, unread };
}

function EmployerSuggestions({ suggestions, onAdd }: { suggestions: string[]; onAdd: (company: string) => void }) {
  if (suggestions.length === 0) return null;
  return (
    <div className="setup-suggestions">
      <span className="field-help">Your current employer:</span>
      {suggestions.map((s) => (
        <button
          key={s}
          type="button"
          className="button button-small"
          aria-label={`Add ${s} to never-apply companies`}
          onClick={() => onAdd(s)}
        >
          + {s}
        </button>
      ))}
    </div>
  );
}
