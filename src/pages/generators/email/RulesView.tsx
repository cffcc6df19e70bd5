// Reply rules: the filterable list in priority order, the new-rule form and each rule's card.
import { useId, useState } from 'react';
import { keepFocusOn } from '../../../shared/components/keepFocus';
import { dataOf, hasData, QueryFailed, viewOf } from '../../../shared/components/ReadState';
import { addToast } from '../../../shared/toasts/store';
import { confirmAction } from '../../../shared/confirm/store';
import { EmptyState } from '../../../shared/components/EmptyState';
import { useDraft } from '../../../shared/components/draft';
import { failureMessage } from '../common/format';
import { ViewSwitch } from '../common/ViewSwitch';
import { useReplyRules, useRuleActions, useRuleCallRunning } from './rulesApi';
import {
  categoryBadge,
  emptyListTexts,
  filterRules,
  formOfRule,
  moveRule,
  NEW_RULE_FORM,
  REPLY_CATEGORIES,
  ruleFormEdited,
  ruleFormError,
  ruleFormNormal,
  toggledMessage,
  type ReplyCategory,
  type ReplyRule,
  type RuleForm,
} from './rules';

const NO_RULES: never[] = [];
const FILTERS = REPLY_CATEGORIES.map((c) => ({ id: c.value, label: c.filter }));
const unknownError = (prefix: string) => (err: unknown) => addToast('error', failureMessage(prefix, err, 'unknown error'));

/** The new-rule form: whether it is open, and what it holds. */
export interface NewRule {
  open: boolean;
  form: RuleForm;
}

export function RulesView({ newRule, onNewRule }: { newRule: NewRule; onNewRule: (next: NewRule) => void }) {
  const rules = useReplyRules();
  const actions = useRuleActions();
  const busy = useRuleCallRunning();
  const [filter, setFilter] = useState<ReplyCategory>('all');
  const { open: adding, form: draft } = newRule;
  const setDraft = (form: RuleForm) => onNewRule({ open: true, form });
  const [editing, setEditing] = useState<number | null>(null);

  const closeForm = () => onNewRule({ open: false, form: NEW_RULE_FORM });

  const onAdd = () => {
    const error = ruleFormError(draft);
    if (error) return addToast('error', error);
    actions.add.mutate(draft, {
      onSuccess: () => {
        closeForm();
        addToast('success', 'Rule added.');
      },
      onError: unknownError("Couldn't save rule"),
    });
  };

  const rulesView = viewOf(rules);
  // No rules from a list not read: its loading or failure shows below instead.
  const sorted = dataOf(rulesView) ?? NO_RULES;
  const shown = filterRules(sorted, filter);
  const [emptyTitle, emptyHint] = emptyListTexts(filter);

  const onMove = (rule: ReplyRule, direction: -1 | 1) => {
    const move = moveRule(sorted, rule.id, direction);
    if (!move) return;
    // The keyboard stays on the moved rule through the save and its new place: on the same
    // arrow, or on the other once the rule reached an end of the list.
    const arrow = () => {
      const card = document.querySelector(`[data-reply-rule="${rule.id}"]`);
      const [same, other] = direction < 0 ? ['Move up', 'Move down'] : ['Move down', 'Move up'];
      const pick = (label: string) => card?.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]:not(:disabled)`);
      return pick(same) ?? pick(other) ?? null;
    };
    keepFocusOn(arrow);
    actions.move.mutate(move, { onError: unknownError("Couldn't reorder"), onSettled: () => void keepFocusOn(arrow) });
  };

  const onDelete = async (rule: ReplyRule) => {
    const ok = await confirmAction({
      title: `Delete "${rule.ruleName}"?`,
      message: 'This rule will stop applying to future emails. This cannot be undone.',
      confirmLabel: 'Delete',
      isDangerous: true,
    });
    if (!ok) return;
    actions.remove.mutate(rule.id, {
      onSuccess: () => addToast('success', 'Rule deleted.'),
      onError: unknownError("Couldn't delete rule"),
    });
  };

  return (
    <div className="gen-tool">
      <aside className="gen-note">
        <strong>How rules work</strong>
        <p>
          Rules guide the AI's tone, vocabulary, and decisions when it drafts an email reply. They run in priority
          order — lower priority numbers run first.
        </p>
        <p className="gen-muted">Example: "Always thank the recruiter by their first name in the first sentence."</p>
      </aside>
      <div className="gen-list-head">
        <ViewSwitch label="Show rules for" views={FILTERS} value={filter} onChange={setFilter} />
        <button type="button" className="button" onClick={() => (adding ? closeForm() : onNewRule({ ...newRule, open: true }))} aria-expanded={adding}>
          {adding ? 'Hide form' : 'Add rule'}
        </button>
      </div>
      {adding && (
        <div className="gen-card">
          <RuleFields form={draft} onChange={setDraft} placeholders={NEW_PLACEHOLDERS} disabled={actions.add.isPending} />
          <div className="gen-actions">
            <UnsavedMark shown={ruleFormEdited(draft, NEW_RULE_FORM)} />
            <button type="button" className="button button-primary" onClick={onAdd} disabled={busy}>
              {actions.add.isPending ? 'Saving…' : 'Save rule'}
            </button>
            <button type="button" className="button" onClick={closeForm} disabled={actions.add.isPending}>
              Cancel
            </button>
          </div>
        </div>
      )}
      {rules.isPending && <p className="gen-muted" role="status">Loading…</p>}
      <QueryFailed what="the rules" query={rules} />
      {hasData(rulesView) && shown.length === 0 && <EmptyState kind="panel" title={emptyTitle} text={emptyHint} />}
      {shown.length > 0 && (
        <ol className="gen-rules" aria-label="Reply rules">
          {shown.map((rule) => {
            const at = sorted.indexOf(rule);
            return (
              <li key={rule.id} data-reply-rule={rule.id}>
                {editing === rule.id ? (
                  <RuleEditor rule={rule} busy={busy} onDone={() => setEditing(null)} />
                ) : (
                  <RuleCard
                    rule={rule}
                    busy={busy}
                    first={at === 0}
                    last={at === sorted.length - 1}
                    onMove={(d) => onMove(rule, d)}
                    onToggle={() =>
                      actions.toggle.mutate(rule, {
                        onSuccess: () => addToast('success', toggledMessage(rule)),
                        onError: unknownError("Couldn't toggle rule"),
                      })
                    }
                    onEdit={() => setEditing(rule.id)}
                    onDelete={() => void onDelete(rule)}
                  />
                )}
              </li>
            );
          })}
        </ol>
      )}
    </div>
  );
}

interface CardProps {
  rule: ReplyRule;
  busy: boolean;
  first: boolean;
  last: boolean;
  onMove: (direction: -1 | 1) => void;
  onToggle: () => void;
  onEdit: () => void;
  onDelete: () => void;
}

function RuleCard({ rule, busy, first, last, onMove, onToggle, onEdit, onDelete }: CardProps) {
  // While a call runs the arrows keep the focus and take no press: disabled ones would drop it.
  const move = (direction: -1 | 1) => () => !busy && onMove(direction);
  return (
    <article className={`gen-card gen-rule${rule.active ? '' : ' gen-rule--off'}`} aria-label={rule.ruleName || 'Untitled rule'}>
      <div className="gen-rule__order">
        <button type="button" className="gen-icon" aria-label="Move up" disabled={first} aria-disabled={busy || undefined} onClick={move(-1)}>
          <Arrow up />
        </button>
        <span className="gen-rule__priority" title="Priority">{rule.priority}</span>
        <button type="button" className="gen-icon" aria-label="Move down" disabled={last} aria-disabled={busy || undefined} onClick={move(1)}>
          <Arrow />
        </button>
      </div>
      <div className="gen-rule__body">
        <div className="gen-rule__head">
          <h3 className="gen-rule__name">{rule.ruleName}</h3>
          <span className="gen-badge">{categoryBadge(rule.appliesTo)}</span>
          {!rule.active && <span className="gen-badge gen-badge--muted">inactive</span>}
        </div>
        {rule.ruleDescription && <p className="gen-muted">{rule.ruleDescription}</p>}
        <p className="gen-pre gen-rule__content">{rule.ruleContent}</p>
      </div>
      <div className="gen-rule__buttons">
        <button
          type="button"
          className="gen-icon"
          title={rule.active ? 'Disable' : 'Enable'}
          aria-label={rule.active ? 'Disable' : 'Enable'}
          disabled={busy}
          onClick={onToggle}
        >
          <Power on={rule.active} />
        </button>
        <button type="button" className="gen-icon" title="Edit rule" aria-label="Edit rule" disabled={busy} onClick={onEdit}>
          <Pencil />
        </button>
        <button type="button" className="gen-icon gen-icon--danger" title="Delete rule" aria-label="Delete rule" disabled={busy} onClick={onDelete}>
          <Bin />
        </button>
      </div>
    </article>
  );
}

function RuleEditor({ rule, busy, onDone }: { rule: ReplyRule; busy: boolean; onDone: () => void }) {
  const { update } = useRuleActions();
  // The fields follow the stored rule where the user left them.
  const stored = formOfRule(rule);
  const draft = useDraft(stored, stored, { normal: ruleFormNormal, saving: update.isPending });
  const form = draft.values;
  const onSave = () => {
    const error = ruleFormError(form);
    if (error) return addToast('error', error);
    update.mutate(
      { id: rule.id, form },
      {
        onSuccess: () => {
          onDone();
          addToast('success', 'Rule updated.');
        },
        onError: unknownError("Couldn't update rule"),
      },
    );
  };
  return (
    <div className="gen-card">
      <RuleFields form={form} onChange={draft.update} placeholders={EDIT_PLACEHOLDERS} disabled={update.isPending} />
      <div className="gen-actions">
        <UnsavedMark shown={draft.dirty} />
        <button type="button" className="button button-primary" onClick={onSave} disabled={busy}>
          {update.isPending ? 'Saving…' : 'Save'}
        </button>
        <button type="button" className="button" onClick={onDone} disabled={update.isPending}>
          Cancel
        </button>
      </div>
    </div>
  );
}

const UnsavedMark = ({ shown }: { shown: boolean }) => (shown ? <span className="unsaved-marker">Unsaved changes</span> : null);

interface Placeholders {
  name: string;
  content: string;
  description: string;
}
const NEW_PLACEHOLDERS: Placeholders = {
  name: 'e.g. "Thank recruiters by name"',
  content: 'Instruction the AI should follow when drafting the response.',
  description: 'A short note about what this rule does.',
};
const EDIT_PLACEHOLDERS: Placeholders = { name: 'Rule name', content: 'Rule content', description: 'Description (optional)' };

function RuleFields({ form, onChange, placeholders, disabled }: { form: RuleForm; onChange: (f: RuleForm) => void; placeholders: Placeholders; disabled: boolean }) {
  const id = useId();
  const set = <K extends keyof RuleForm>(key: K, value: RuleForm[K]) => onChange({ ...form, [key]: value });
  return (
    <div className="gen-rule-form">
      <label className="gen-field">
        <span className="gen-label">Name</span>
        <input className="gen-input" placeholder={placeholders.name} value={form.ruleName} disabled={disabled} onChange={(e) => set('ruleName', e.target.value)} />
      </label>
      <label className="gen-field">
        <span className="gen-label">Rule content</span>
        <textarea className="gen-input gen-textarea" rows={4} placeholder={placeholders.content} value={form.ruleContent} disabled={disabled} onChange={(e) => set('ruleContent', e.target.value)} />
      </label>
      <label className="gen-field">
        <span className="gen-label">Description (optional)</span>
        <input className="gen-input" placeholder={placeholders.description} value={form.ruleDescription} disabled={disabled} onChange={(e) => set('ruleDescription', e.target.value)} />
      </label>
      <div className="gen-rule-form__row">
        <label className="gen-field">
          <span className="gen-label">Applies to</span>
          <select className="gen-input gen-select" value={form.appliesTo} disabled={disabled} onChange={(e) => set('appliesTo', e.target.value)}>
            {REPLY_CATEGORIES.map((c) => (
              <option key={c.value} value={c.value}>{c.label}</option>
            ))}
          </select>
        </label>
        <label className="gen-field">
          <span className="gen-label">Priority (1–10, lower runs first)</span>
          <input className="gen-input gen-priority" inputMode="numeric" value={form.priority} disabled={disabled} onChange={(e) => set('priority', e.target.value)} />
        </label>
        <label className="gen-check" htmlFor={`${id}-active`}>
          <input id={`${id}-active`} type="checkbox" checked={form.active} disabled={disabled} onChange={(e) => set('active', e.target.checked)} />
          Active
        </label>
      </div>
    </div>
  );
}

const Icon = ({ d }: { d: string }) => (
  <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round">
    <path d={d} />
  </svg>
);
const Arrow = ({ up = false }: { up?: boolean }) => <Icon d={up ? 'M6 15l6-6 6 6' : 'M6 9l6 6 6-6'} />;
const Power = ({ on }: { on: boolean }) => <Icon d={on ? 'M12 3v8M7.5 6.5a7 7 0 109 0' : 'M12 3v8M7.5 6.5a7 7 0 109 0M4 4l16 16'} />;
const Pencil = () => <Icon d="M4 20l4-1 11-11-3-3L5 16zM14 7l3 3" />;
const Bin = () => <Icon d="M5 7h14M10 11v6M14 11v6M6 7l1 13h10l1-13M9 7V4h6v3" />;
