// Skills as chips, saved one by one; years per skill and for all at once.
import { useMemo, useRef, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '../../../shared/api/client';
import { failureText, failureTextOrUnknown } from '../../../shared/api/errorText';
import { confirmAction } from '../../../shared/confirm/store';
import { asObject, listMember } from '../../../shared/domain/json';
import { profileKeys, useProfileRecord } from '../../../shared/domain/profile';
import { addToast } from '../../../shared/toasts/store';
import { refreshAfterSave } from '../calls';
import { Field, PageHeader } from '../../../shared/components/PageParts';
import { dataOf, KeptFacts, Loading, QueryFailed, readFailed, ReadInline, viewOf } from '../../../shared/components/ReadState';
import {
  bulkPanelText,
  bulkResultText,
  CATEGORIES,
  chipYears,
  groupSkills,
  mergeSkills,
  newSkillError,
  parseYears,
  readSkill,
  type Skill,
} from './skills';
import { NO_SKILL_FORM, skillForm, SkillYearsDialog } from './SkillYearsDialog';
import { readFresh } from '../../../shared/query/fresh';
import { useDraft, useOpenDraft } from '../../../shared/components/draft';
import '../background.css';

export const SKILLS_FRESH_MS = 60_000;
const NO_SKILLS: never[] = [];

const skillsQuery = {
  queryKey: profileKeys.skills,
  queryFn: async ({ signal }: { signal?: AbortSignal }) =>
    listMember(await apiClient.get('/api/user-skills', { signal }), 'skills').flatMap((r) => readSkill(r) ?? []),
  staleTime: SKILLS_FRESH_MS,
};
const NO_YEARS = { years: '' };

export default function SkillsTab() {
  const client = useQueryClient();
  const query = useQuery(skillsQuery);
  const profile = useProfileRecord();
  const [local, setLocal] = useState<Skill[]>([]);
  const [hidden, setHidden] = useState<ReadonlySet<number>>(new Set());
  const [name, setName] = useState('');
  const [category, setCategory] = useState<string>('Technical');
  const [inlineError, setInlineError] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const [bulkBusy, setBulkBusy] = useState(false);
  const nextTemp = useRef(-1);

  const skillsView = viewOf(query);
  // Skills added here show at once; stored ones wait for the read, whose state the list below draws.
  const stored = dataOf(skillsView);
  // The skill open in its dialog follows its newest read where the user left it; a save reads it again first.
  const dialog = useOpenDraft(stored, skillForm, NO_SKILL_FORM, { reread: () => readFresh(client, skillsQuery) });
  const skills = useMemo(() => mergeSkills(stored ?? NO_SKILLS, local).filter((s) => !hidden.has(s.id)), [stored, local, hidden]);
  const refresh = () => refreshAfterSave(client, profileKeys.skills);
  const patchCached = (id: number, patch: Partial<Skill>) =>
    client.setQueryData<Skill[]>(profileKeys.skills, (list) => list?.map((s) => (s.id === id ? { ...s, ...patch } : s)));

  const add = async () => {
    const error = newSkillError(name, skills);
    if (error) {
      setInlineError(error);
      return;
    }
    const trimmed = name.trim();
    const temp: Skill = { id: nextTemp.current--, name: trimmed, category, level: '', years: null };
    setLocal((l) => [...l, temp]);
    setName('');
    setInlineError(null);
    setAdding(true);
    try {
      const answer = asObject(await apiClient.post('/api/user-skills', { name: trimmed, skill_category: category }));
      if (answer?.success === false) throw new Error(typeof answer.error === 'string' ? answer.error : '');
      const id = Number(answer?.id);
      if (!Number.isInteger(id)) throw new Error('');
      client.setQueryData<Skill[]>(profileKeys.skills, (list) => [...(list ?? []), { ...temp, id }]);
      setLocal((l) => l.filter((s) => s.id !== temp.id));
      addToast('success', `Added "${trimmed}"`);
      void refresh();
    } catch (e) {
      setLocal((l) => l.filter((s) => s.id !== temp.id));
      setInlineError(`Failed to add "${trimmed}": ${failureText(e) || 'please try again.'}`);
      addToast('error', `Failed to add "${trimmed}"`);
    } finally {
      setAdding(false);
    }
  };

  const remove = async (s: Skill) => {
    const ok = await confirmAction({
      title: `Remove "${s.name}"?`,
      message: "This skill will be dropped from your background. The bot won't mention it on future applications.",
      confirmLabel: 'Remove',
      isDangerous: true,
    });
    if (!ok) return;
    setHidden((h) => new Set(h).add(s.id));
    try {
      await apiClient.delete(`/api/user-skills/${s.id}`);
      addToast('success', `Removed "${s.name}"`);
      await refresh();
    } catch (e) {
      addToast('error', `Failed to remove skill: ${failureTextOrUnknown(e)}`);
    } finally {
      setHidden((h) => {
        const next = new Set(h);
        next.delete(s.id);
        return next;
      });
    }
  };

  const missing = skills.filter((s) => s.id > 0 && s.years === null);
  // The bulk field starts from the profile's years and follows them until typed into; it is an action's input, never unsaved work.
  const profileYears = profile.data?.years_of_experience;
  const bulk = useDraft(profile.data && { years: profileYears === undefined || profileYears === null ? '' : String(profileYears) }, NO_YEARS, {
    question: false,
  });
  const bulkText = bulk.values.years;
  const bulkParsed = parseYears(bulkText);
  const bulkValue = bulkParsed.ok ? bulkParsed.value : null;

  const setAllMissing = async () => {
    if (bulkValue === null) return;
    const targets = missing;
    const ok = await confirmAction({
      title: `Set ${targets.length} skills to ${bulkValue} years?`,
      message: 'Only skills with no years yet change. Click any skill afterwards to correct it, for example a tool you have used for less time.',
      confirmLabel: 'Set years',
    });
    if (!ok) return;
    setBulkBusy(true);
    let done = 0;
    for (const s of targets) {
      try {
        await apiClient.put(`/api/user-skills/${s.id}`, { years_experience: bulkValue });
        patchCached(s.id, { years: bulkValue });
        done++;
      } catch {
        // Counted below.
      }
    }
    setBulkBusy(false);
    const msg = bulkResultText(done, targets.length, bulkValue);
    addToast(msg.type, msg.text);
    void refresh();
  };

  return (
    <div className="page skills-tab">
      <PageHeader title="Skills" subtitle="What you know — and what the bot will mention." />
      <KeptFacts facts={[{ what: 'your skills', read: query }]} />

      <section className="card" aria-labelledby="skill-add-title">
        <h2 id="skill-add-title" className="card-title">
          Add a skill
        </h2>
        <div className="skill-add">
          <Field label="Skill name" htmlFor="skill-name" error={inlineError}>
            <input
              id="skill-name"
              className="input"
              placeholder="e.g., React, Python, AWS..."
              value={name}
              onChange={(e) => setName(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  if (!adding) void add();
                }
              }}
            />
          </Field>
          <Field label="Category" htmlFor="skill-category">
            <select id="skill-category" className="select" value={category} onChange={(e) => setCategory(e.target.value)}>
              {CATEGORIES.map((c) => (
                <option key={c}>{c}</option>
              ))}
            </select>
          </Field>
          <button type="button" className="button button-primary" disabled={!name.trim() || adding} onClick={() => void add()}>
            Add
          </button>
        </div>
      </section>

      {missing.length > 0 && (
        <section className="notice notice-amber bulk-years" aria-label="Years for skills without them">
          <p className="notice-text">{bulkPanelText(missing.length)}</p>
          <div className="bulk-years-row">
            <label className="field-label" htmlFor="bulk-years">
              Years
            </label>
            {/* The field starts from the profile's years: it waits for them. */}
            <ReadInline read={profile} what="your years of experience">
              {() => (
                <>
                  <input id="bulk-years" className="input bulk-years-input" inputMode="numeric" value={bulkText} onChange={(e) => bulk.update({ years: e.target.value })} />
                  <button type="button" className="button" disabled={bulkBusy || bulkValue === null} onClick={() => void setAllMissing()}>
                    {bulkBusy ? 'Saving…' : `Set ${missing.length} missing`}
                  </button>
                </>
              )}
            </ReadInline>
          </div>
        </section>
      )}

      <section className="card" aria-labelledby="skill-list-title">
        <h2 id="skill-list-title" className="card-title">
          Your skills
          <ReadInline quiet read={query} what="your skills">
            {() => <span> ({skills.length})</span>}
          </ReadInline>
        </h2>
        {readFailed(query) ? (
          <QueryFailed what="your skills" query={query} />
        ) : !query.data ? (
          <Loading what="your skills" />
        ) : skills.length === 0 ? (
          <p className="field-help">An empty list. Add a few above to get started.</p>
        ) : (
          <>
            <p className="field-help">
              Click a skill to set how many years you have used it. Questions like “How many years of Python?” are answered from these.
            </p>
            {groupSkills(skills).map((g) => (
              <div key={g.category} className="skill-group">
                <h3 className="skill-group-title">{g.category}</h3>
                <ul className="chips">
                  {g.skills.map((s) => (
                    <li key={s.id} className={s.id < 0 ? 'chip chip-pending' : 'chip'}>
                      <button
                        type="button"
                        className="chip-main"
                        disabled={s.id < 0}
                        title={s.id > 0 ? `Set the years of ${s.name}` : undefined}
                        aria-haspopup="dialog"
                        onClick={() => dialog.open(s)}
                      >
                        {s.name}
                        {chipYears(s) && <span className="chip-years">{chipYears(s)}</span>}
                      </button>
                      {s.id > 0 && (
                        <button type="button" className="chip-remove" aria-label={`Remove ${s.name}`} onClick={() => void remove(s)}>
                          ×
                        </button>
                      )}
                    </li>
                  ))}
                </ul>
              </div>
            ))}
          </>
        )}
      </section>

      {dialog.openId !== null && dialog.record && (
        <SkillYearsDialog
          skill={dialog.record}
          draft={dialog}
          onSaved={(id, patch) => {
            patchCached(id, patch);
            dialog.close();
            void refresh();
          }}
        />
      )}
    </div>
  );
}
