// "Filter rules": never-apply rules, edited in place, saved per rule, ordered by drag.
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type Announcements,
  type DragEndEvent,
  type UniqueIdentifier,
} from '@dnd-kit/core';
import { SortableContext, sortableKeyboardCoordinates, useSortable, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { failureTextOrUnknown } from '../../shared/api/errorText';
import { keepFocusOn } from '../../shared/components/keepFocus';
import { LoadingCards, QueryFailed, readFailed } from '../../shared/components/ReadState';
import { useDraft } from '../../shared/components/draft';
import { readFresh } from '../../shared/query/fresh';
import { useLeaveGuard } from '../../shared/components/useLeaveGuard';
import { confirmAction } from '../../shared/confirm/store';
import {
  createResponseRule,
  deleteResponseRule,
  fetchResponseRules,
  isFilterRule,
  refreshResponseRules,
  reorderResponseRules,
  updateResponseRule,
} from '../../shared/domain/responseRules';
import { addToast } from '../../shared/toasts/store';
import { RuleEditor } from './RuleEditor';
import { FieldIcon } from './FieldIcon';
import { RuleSaver } from './ruleSaver';
import { filterRulesQuery } from '../../shared/domain/filterRules';
import {
  isUnsaved,
  moveRule,
  newRule,
  ruleBody,
  ruleLabel,
  rulesForm,
  rulesInOrder,
  ruleSentence,
  type FilterRule,
  type RulesForm,
} from './rules';
import './rules.css';
import { EmptyState } from '../../shared/components/EmptyState';

let lastTemp = 0;
const tempId = () => `tmp-${(lastTemp = Math.max(Date.now(), lastTemp + 1))}`;

const NO_RULES = rulesForm([]);

export default function RulesPage() {
  const client = useQueryClient();
  const query = useQuery(filterRulesQuery);
  // One form over the stored rules: each field follows the newest read where the user left it.
  const stored = useMemo(() => (query.data ? rulesForm(query.data) : undefined), [query.data]);
  // Leaving asks only about what is not sent by itself (see `unsaved`).
  // A rule's update writes it whole: each save reads the rules again and sends the user's changes over them.
  const draft = useDraft<RulesForm>(stored, NO_RULES, {
    question: false,
    reread: async () => rulesForm(await readFresh(client, filterRulesQuery)),
  });
  const rules = rulesInOrder(draft.values);
  const latest = useRef(draft);
  latest.current = draft;
  const [openId, setOpenId] = useState<string | null>(null);
  const [calls, setCalls] = useState(0);
  const [, setMarks] = useState(0);

  const refresh = useCallback(() => void refreshResponseRules(client), [client]);
  const track = useCallback(async <T,>(run: () => Promise<T>): Promise<T> => {
    setCalls((n) => n + 1);
    try {
      return await run();
    } finally {
      setCalls((n) => n - 1);
    }
  }, []);

  const saver = useMemo(
    () =>
      new RuleSaver<FilterRule>({
        // A late update carries the order the rule has now, so it cannot undo a reorder.
        send: async (r) => {
          const sent = await track(async () => {
            const now = (await latest.current.fresh()).values.rules[r.id] ?? r;
            await updateResponseRule(r.id, ruleBody(now));
            return now;
          });
          latest.current.markSaved({ rules: { [r.id]: sent } });
        },
        onSaved: () => refresh(),
        onError: (e) => addToast('error', `Couldn't save rule: ${failureTextOrUnknown(e)}`),
        onChange: () => setMarks((n) => n + 1),
      }),
    [track, refresh],
  );

  // Leaving the page sends what is still waiting for its timer.
  useEffect(() => () => void saver.flushAll(), [saver]);

  const busy = calls > 0;
  // Saved rules are sent on their own; a new rule with something typed, and an edit the store refused, live only here.
  const unsaved = saver.failed.size > 0 || rules.some((r) => isUnsaved(r) && (r.name.trim() !== '' || r.value.trim() !== ''));
  useLeaveGuard(unsaved);
  const setRule = (next: FilterRule) => draft.update((f) => ({ ...f, rules: { ...f.rules, [next.id]: next } }));

  const edit = (next: FilterRule) => {
    setRule(next);
    if (!isUnsaved(next)) saver.change(next);
  };

  const add = () => {
    const rule = newRule(tempId(), rules.length);
    setRule(rule);
    setOpenId(rule.id);
  };

  /** The id of a just-created rule, read back from the store when the answer names none. */
  const createdIdOf = async (rule: FilterRule, answered: string | number | null): Promise<string | null> => {
    if (answered !== null) return String(answered);
    const known = new Set(Object.keys(latest.current.values.rules));
    const body = ruleBody(rule);
    const found = (await fetchResponseRules())
      .filter(isFilterRule)
      .find((s) => !known.has(String(s.id)) && s.rule_content === body.rule_content && (s.rule_name ?? s.name ?? '') === rule.name);
    return found ? String(found.id) : null;
  };

  /** A refused save opens its rule again, with what was typed, unless another rule is open by now. */
  const reopen = (id: string) => setOpenId((open) => open ?? id);

  const done = async (rule: FilterRule) => {
    if (!isUnsaved(rule)) {
      setOpenId(null);
      try {
        await saver.saveNow(rule);
        addToast('success', 'Saved.');
        refresh();
      } catch (e) {
        reopen(rule.id);
        addToast('error', `Couldn't save rule: ${failureTextOrUnknown(e)}`);
      }
      return;
    }
    if (!rule.name.trim() && !rule.value.trim()) {
      addToast('warning', 'Add a rule name or value before saving.');
      return;
    }
    setOpenId(null);
    try {
      const id = await track(async () => createdIdOf(rule, await createResponseRule(ruleBody(rule))));
      if (id === null) throw new Error('the rule store did not confirm the new rule');
      // The new rule goes by its stored id from now on, in the place it had.
      draft.update((f) => ({
        order: f.order.map((x) => (x === rule.id ? id : x)),
        rules: Object.fromEntries(Object.entries(f.rules).map(([x, r]) => (x === rule.id ? [id, { ...r, id }] : [x, r]))),
      }));
      draft.markSaved({ rules: { [id]: { ...rule, id } } });
      addToast('success', `Saved "${rule.name.trim() || rule.value}".`);
      refresh();
    } catch (e) {
      reopen(rule.id);
      addToast('error', `Couldn't save rule: ${failureTextOrUnknown(e)}`);
    }
  };

  const toggle = async (rule: FilterRule) => {
    const flipped = { ...rule, enabled: !rule.enabled };
    setRule(flipped);
    if (isUnsaved(rule)) return;
    try {
      await saver.saveNow(flipped);
      addToast('success', flipped.enabled ? 'Rule enabled.' : 'Rule disabled.');
      refresh();
    } catch (e) {
      setRule({ ...latest.current.values.rules[rule.id], enabled: rule.enabled });
      addToast('error', `Couldn't update rule: ${failureTextOrUnknown(e)}`);
    }
  };

  const remove = async (rule: FilterRule) => {
    if (openId === rule.id) setOpenId(null);
    const without = (f: RulesForm): RulesForm => ({ ...f, rules: Object.fromEntries(Object.entries(f.rules).filter(([id]) => id !== rule.id)) });
    if (isUnsaved(rule)) {
      draft.update(without);
      return;
    }
    const label = ruleLabel(rule);
    const ok = await confirmAction({
      title: `Remove ${label}?`,
      message: 'This deletes the rule. The bot will no longer apply it when filtering jobs.',
      confirmLabel: 'Remove',
      isDangerous: true,
    });
    if (!ok) return;
    draft.update(without);
    try {
      await track(() => deleteResponseRule(rule.id));
      saver.forget(rule.id);
      addToast('success', `Removed ${label}.`);
      refresh();
    } catch (e) {
      // Back in its place: the order still names it.
      setRule(rule);
      addToast('error', `Couldn't remove ${label}: ${failureTextOrUnknown(e)}`);
    }
  };

  const onDragEnd = async ({ active, over }: DragEndEvent) => {
    if (!over) return;
    const current = rulesInOrder(latest.current.values);
    const moved = moveRule(current, String(active.id), String(over.id));
    if (!moved) return;
    // The moved rule keeps the keyboard through its new place, the save and the redraw after it.
    const grip = () => document.querySelector<HTMLElement>(`[data-rule="${window.CSS.escape(String(active.id))}"] .rule-grip`);
    keepFocusOn(grip);
    // As the store does: the places keep their priorities, and the rules move through them.
    const next = moved.map((r, i) => ({ ...r, order: current[i].order }));
    const before = latest.current.values;
    const placed: RulesForm = { order: next.map((r) => r.id), rules: { ...before.rules, ...Object.fromEntries(next.map((r) => [r.id, r])) } };
    draft.update(() => placed);
    if (next.some(isUnsaved)) return;
    try {
      await track(() => reorderResponseRules(next.map((r) => r.id)));
      draft.markSaved({ order: placed.order, rules: Object.fromEntries(next.map((r) => [r.id, r])) });
      addToast('success', 'Rule order saved.');
      refresh();
    } catch (e) {
      draft.update(() => before);
      addToast('error', `Couldn't reorder: ${failureTextOrUnknown(e)}`);
    } finally {
      keepFocusOn(grip);
    }
  };

  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 4 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );

  // What the bot checks is what is stored: an edit not saved yet shows on its card only.
  const enabled = rules.map((r) => draft.base.rules[r.id] ?? r).filter((r) => r.enabled);

  // What a screen reader hears while a rule is moved, by its name and place.
  const nameOf = (id: UniqueIdentifier) => {
    const r = rules.find((x) => x.id === String(id));
    return r?.name.trim() || 'Untitled rule';
  };
  const placeOf = (id: UniqueIdentifier | undefined) => `position ${rules.findIndex((x) => x.id === String(id)) + 1} of ${rules.length}`;
  const announcements: Announcements = {
    onDragStart: ({ active }) => `Picked up rule ${nameOf(active.id)}, at ${placeOf(active.id)}.`,
    onDragOver: ({ active, over }) => (over ? `Rule ${nameOf(active.id)} is over ${placeOf(over.id)}.` : `Rule ${nameOf(active.id)} is over no place.`),
    onDragEnd: ({ active, over }) =>
      over ? `Rule ${nameOf(active.id)} was dropped at ${placeOf(over.id)}.` : `Rule ${nameOf(active.id)} was put back.`,
    onDragCancel: ({ active }) => `Moving rule ${nameOf(active.id)} was cancelled.`,
  };

  return (
    <div className="page rules-page">
      <header className="page-header">
        <div>
          <h1 className="page-title">Filter rules</h1>
          <p className="page-subtitle">Skip jobs you'd never take — before the bot wastes an application on them.</p>
        </div>
        <div className="page-actions">
          {unsaved && <span className="unsaved-marker">Unsaved changes</span>}
          <button type="button" className="button button-primary" disabled={query.isPending || busy} onClick={add}>
            Add a rule
          </button>
        </div>
      </header>

      <section className="card" aria-labelledby="rules-how-title">
        <h2 id="rules-how-title" className="card-title">
          How filters work
        </h2>
        <ol className="rules-how">
          <li>For each job, the bot checks your enabled rules from top to bottom, using what it knows before opening the form: title, company and location.</li>
          <li>The first rule that matches decides: skip the job, or apply to it.</li>
          <li>A job that no rule matches is applied to as usual.</li>
        </ol>
        <p className="field-help">Example: If the job title contains "senior", skip it</p>
      </section>

      <QueryFailed what="your rules" query={query} />

      {query.isPending ? (
        <LoadingCards what="your rules" count={3} className="rule-skeleton" />
      ) : rules.length === 0 ? (
        !readFailed(query) && (
          <EmptyState kind="block" className="card" title="No rules yet." text="Add your first filter and the bot will use it before applying." />
        )
      ) : (
        <DndContext
          sensors={sensors}
          collisionDetection={closestCenter}
          accessibility={{
            announcements,
            screenReaderInstructions: {
              draggable: 'To move a rule, press Space or Enter, use the arrow keys to choose its place, then press Space or Enter again. Escape cancels.',
            },
          }}
          onDragEnd={(e) => void onDragEnd(e)}
        >
          <SortableContext items={rules.map((r) => r.id)} strategy={verticalListSortingStrategy}>
            <ul className="rule-list">
              {rules.map((rule) => (
                <SortableRule key={rule.id} id={rule.id} disabled={busy}>
                  <RuleCard
                    rule={rule}
                    refused={saver.failed.has(rule.id)}
                    busy={busy}
                    onToggle={() => void toggle(rule)}
                    onEdit={() => setOpenId(openId === rule.id ? null : rule.id)}
                    onRemove={() => void remove(rule)}
                  />
                  {openId === rule.id && <RuleEditor rule={rule} busy={busy} onChange={edit} onDone={() => void done(rule)} />}
                </SortableRule>
              ))}
            </ul>
          </SortableContext>
        </DndContext>
      )}

      {enabled.length > 0 && (
        <section className="card" aria-labelledby="rules-order-title">
          <h2 id="rules-order-title" className="card-title">
            What the bot checks, in order
          </h2>
          <p className="card-subtitle">For each job, the bot stops at the first rule that matches:</p>
          <ol className="rules-summary">
            {enabled.map((r) => (
              <li key={r.id}>{ruleSentence(r)}</li>
            ))}
            <li className="rules-otherwise">Otherwise, apply to the job.</li>
          </ol>
        </section>
      )}
    </div>
  );
}

function SortableRule({ id, disabled, children }: { id: string; disabled: boolean; children: ReactNode }) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({ id, disabled });
  return (
    <li
      ref={setNodeRef}
      className={isDragging ? 'rule-item dragging' : 'rule-item'}
      style={{ transform: CSS.Transform.toString(transform), transition }}
      data-rule={id}
    >
      {/* While a call runs the grip takes no drag but keeps the focus: a disabled one would drop it. */}
      <button
        ref={setActivatorNodeRef}
        type="button"
        className="rule-grip"
        {...attributes}
        {...listeners}
        aria-label="Drag to reorder"
        aria-roledescription="sortable"
        aria-disabled={disabled || undefined}
      >
        <svg width="14" height="20" viewBox="0 0 14 20" aria-hidden="true">
          {[3, 10, 17].map((y) => [4, 10].map((x) => <circle key={`${x}-${y}`} cx={x} cy={y} r="1.6" fill="currentColor" />))}
        </svg>
      </button>
      <div className="rule-item-body">{children}</div>
    </li>
  );
}

function RuleCard({
  rule,
  refused,
  busy,
  onToggle,
  onEdit,
  onRemove,
}: {
  rule: FilterRule;
  /** Its latest save failed: the card shows what was typed, not what is stored. */
  refused: boolean;
  busy: boolean;
  onToggle: () => void;
  onEdit: () => void;
  onRemove: () => void;
}) {
  return (
    <div className={rule.enabled ? 'rule-card' : 'rule-card disabled'}>
      <div className="rule-card-main">
        <div className="rule-card-title">
          <strong>{rule.name.trim() || 'Untitled rule'}</strong>
          <span className={rule.action === 'apply' ? 'badge badge-sage' : 'badge badge-clay'}>{rule.action === 'apply' ? 'Apply' : 'Skip'}</span>
          {(isUnsaved(rule) || refused) && <span className="badge badge-amber">Unsaved</span>}
        </div>
        <p className="rule-sentence">
          <FieldIcon field={rule.field} />
          {ruleSentence(rule)}
        </p>
      </div>
      <div className="rule-card-actions">
        <button
          type="button"
          role="switch"
          aria-checked={rule.enabled}
          className={rule.enabled ? 'rule-switch on' : 'rule-switch'}
          aria-label={rule.enabled ? 'Disable rule' : 'Enable rule'}
          title={rule.enabled ? 'Enabled' : 'Disabled'}
          disabled={busy}
          onClick={onToggle}
        >
          <span className="rule-switch-knob" />
        </button>
        <button type="button" className="button button-small" aria-label="Edit rule" disabled={busy} onClick={onEdit}>
          Edit
        </button>
        <button type="button" className="button button-small" aria-label="Delete rule" disabled={busy} onClick={onRemove}>
          Delete
        </button>
      </div>
    </div>
  );
}

