import { useRef } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { profileKeys } from '../../../shared/domain/profile';
import { Modal } from '../../../shared/components/Modal';
import { RemovedElsewhere } from '../../../shared/components/RemovedElsewhere';
import type { useOpenDraft } from '../../../shared/components/draft';
import { useMutation } from '../../../shared/query/mutation';
import { apiClient } from '../../../shared/api/client';
import { failureTextOrUnknown, isNotFound } from '../../../shared/api/errorText';
import { asObject } from '../../../shared/domain/json';
import { addToast } from '../../../shared/toasts/store';
import { LEVELS, levelLabel, parseYears, YEARS_ERROR, yearsSavedText, type Skill } from './skills';

/** A skill's dialog as the form holds it: the years as typed, and the level. */
export interface SkillForm {
  years: string;
  level: string;
}

export const NO_SKILL_FORM: SkillForm = { years: '', level: '' };

export const skillForm = (s: Skill): SkillForm => ({ years: s.years === null ? '' : String(s.years), level: s.level });

/** The update: the years, and the level once one is chosen. */
export const skillUpdateBody = (years: number | null, level: string) => ({
  years_experience: years,
  ...(level ? { proficiency_level: level } : {}),
});

/** Creates a skill again under its name and category; gives its new id. */
async function createSkill(skill: Skill): Promise<number> {
  const answer = asObject(await apiClient.post('/api/user-skills', { name: skill.name, skill_category: skill.category }));
  if (answer?.success === false) throw new Error(typeof answer.error === 'string' ? answer.error : '');
  const id = Number(answer?.id);
  if (!Number.isInteger(id)) throw new Error('');
  return id;
}

/** Years of experience and level of one skill. */
export function SkillYearsDialog({
  skill,
  draft,
  onSaved,
}: {
  /** The skill as last read: its name and category stay while it is gone. */
  skill: Skill;
  draft: ReturnType<typeof useOpenDraft<Skill, SkillForm>>;
  onSaved: (id: number, patch: Partial<Skill>) => void;
}) {
  const client = useQueryClient();
  const { years, level } = draft.values;
  const parsed = parseYears(years);
  const save = useMutation({
    // The update is laid over the skill as stored now: a level set elsewhere meanwhile stays.
    mutationFn: async (): Promise<{ id: number; value: number | null; level: string } | null> => {
      const adding = draft.isNew;
      const now = adding ? { values: draft.values, removed: false } : await draft.fresh();
      if (now.removed || !now.values) return null;
      const typed = parseYears(now.values.years);
      if (!typed.ok) throw new Error(YEARS_ERROR);
      const id = adding ? await createSkill(skill) : skill.id;
      await apiClient.put(`/api/user-skills/${id}`, skillUpdateBody(typed.value, now.values.level));
      return { id, value: typed.value, level: now.values.level };
    },
    meta: { handlesError: true },
    onSuccess: (saved) => {
      if (!saved) return;
      addToast('success', yearsSavedText(skill.name, saved.value));
      onSaved(saved.id, { years: saved.value, level: saved.level });
    },
    onError: (e) => {
      // Gone since the dialog read it: as a removal seen on a read, said in the dialog.
      if (isNotFound(e) && !draft.isNew) {
        draft.gone();
        return void client.invalidateQueries({ queryKey: profileKeys.skills });
      }
      addToast('error', `Failed to save "${skill.name}": ${failureTextOrUnknown(e)}`);
    },
  });
  const submit = () => {
    if (parsed.ok && !save.isPending && !draft.removed) save.mutate();
  };
  const levels = [...(level ? [] : ['']), ...(level && !(LEVELS as readonly string[]).includes(level) ? [level] : []), ...LEVELS];
  const yearsRef = useRef<HTMLInputElement>(null);
  return (
    <Modal open onClose={() => draft.close()} labelledBy="skill-years-title" describedBy="skill-years-note" className="modal-panel background-dialog" initialFocus={yearsRef}>
      <h2 id="skill-years-title" className="card-title">
        {skill.name}
      </h2>
      <p id="skill-years-note" className="card-subtitle">
        Used to answer “how many years of {skill.name}?” on applications.
      </p>
      {draft.removed && <RemovedElsewhere disabled={save.isPending} onRestore={draft.restore} onDiscard={draft.discard} />}
      <div className="field">
        <label className="field-label" htmlFor="skill-years">
          Years of experience
        </label>
        <input
          ref={yearsRef}
          id="skill-years"
          className="input"
          inputMode="numeric"
          placeholder="Leave blank if unsure"
          value={years}
          aria-invalid={!parsed.ok || undefined}
          onChange={(e) => draft.update({ years: e.target.value })}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              submit();
            }
          }}
        />
        {!parsed.ok && <span className="field-error">{YEARS_ERROR}</span>}
      </div>
      <div className="field">
        <label className="field-label" htmlFor="skill-level">
          Level
        </label>
        <select id="skill-level" className="select" value={level} onChange={(e) => draft.update({ level: e.target.value })}>
          {levels.map((l) => (
            <option key={l} value={l}>
              {l ? levelLabel(l) : 'Not set'}
            </option>
          ))}
        </select>
      </div>
      <div className="dialog-actions">
        <button type="button" className="button" onClick={() => draft.close()}>
          Cancel
        </button>
        <button type="button" className="button button-primary" disabled={!parsed.ok || save.isPending || draft.removed} onClick={submit}>
          {save.isPending ? 'Saving…' : 'Save'}
        </button>
      </div>
    </Modal>
  );
}
