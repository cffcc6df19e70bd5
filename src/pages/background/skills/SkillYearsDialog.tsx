import { useRef, useState } from 'react';
import { Modal } from '../../../shared/components/Modal';
import { useMutation } from '../../../shared/query/mutation';
import { apiClient } from '../../../shared/api/client';
import { failureTextOrUnknown } from '../../../shared/api/errorText';
import { addToast } from '../../../shared/toasts/store';
import { LEVELS, levelLabel, parseYears, YEARS_ERROR, yearsSavedText, type Skill } from './skills';

/** Years of experience and level of one skill. */
export function SkillYearsDialog({
  skill,
  onClose,
  onSaved,
}: {
  skill: Skill;
  onClose: () => void;
  onSaved: (patch: Partial<Skill>) => void;
}) {
  const [years, setYears] = useState(skill.years === null ? '' : String(skill.years));
  const [level, setLevel] = useState(skill.level);
  const parsed = parseYears(years);
  const save = useMutation({
    mutationFn: (value: number | null) =>
      apiClient.put(`/api/user-skills/${skill.id}`, { years_experience: value, ...(level ? { proficiency_level: level } : {}) }),
    onSuccess: (_a, value) => {
      addToast('success', yearsSavedText(skill.name, value));
      onSaved({ years: value, level });
    },
    onError: (e) => addToast('error', `Failed to save "${skill.name}": ${failureTextOrUnknown(e)}`),
  });
  const submit = () => {
    if (parsed.ok && !save.isPending) save.mutate(parsed.value);
  };
  const levels = [...(level ? [] : ['']), ...(level && !(LEVELS as readonly string[]).includes(level) ? [level] : []), ...LEVELS];
  const yearsRef = useRef<HTMLInputElement>(null);
  return (
    <Modal open onClose={onClose} labelledBy="skill-years-title" describedBy="skill-years-note" className="modal-panel background-dialog" initialFocus={yearsRef}>
      <h2 id="skill-years-title" className="card-title">
        {skill.name}
      </h2>
      <p id="skill-years-note" className="card-subtitle">
        Used to answer “how many years of {skill.name}?” on applications.
      </p>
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
          onChange={(e) => setYears(e.target.value)}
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
        <select id="skill-level" className="select" value={level} onChange={(e) => setLevel(e.target.value)}>
          {levels.map((l) => (
            <option key={l} value={l}>
              {l ? levelLabel(l) : 'Not set'}
            </option>
          ))}
        </select>
      </div>
      <div className="dialog-actions">
        <button type="button" className="button" onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="button button-primary" disabled={!parsed.ok || save.isPending} onClick={submit}>
          {save.isPending ? 'Saving…' : 'Save'}
        </button>
      </div>
    </Modal>
  );
}
