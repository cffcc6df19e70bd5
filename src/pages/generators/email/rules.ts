// Reply rules: stored rules read into records, their order, filters and moves, and the form.
import { hasText } from '../common/format';
import { asObject, flag } from '../../../shared/domain/json';

export type ReplyCategory = 'all' | 'recruiters' | 'interviews' | 'rejections';

export const REPLY_CATEGORIES: ReadonlyArray<{ value: ReplyCategory; label: string; badge: string; filter: string }> = [
  { value: 'all', label: 'All emails', badge: 'All emails', filter: 'All' },
  { value: 'recruiters', label: 'Recruiter outreach', badge: 'Recruiter', filter: 'Recruiter' },
  { value: 'interviews', label: 'Interview-related', badge: 'Interview', filter: 'Interview' },
  { value: 'rejections', label: 'Rejections', badge: 'Rejection', filter: 'Rejection' },
];

export const MIN_PRIORITY = 1;
export const MAX_PRIORITY = 10;
export const DEFAULT_PRIORITY = 5;

/** The store's kind for never-apply rules, which this list leaves out. */
export const JOB_FILTER = 'job_filter';

export interface ReplyRule {
  id: number;
  ruleName: string;
  ruleDescription: string;
  ruleContent: string;
  priority: number;
  appliesTo: string;
  active: boolean;
}

export interface RuleForm {
  ruleName: string;
  ruleContent: string;
  ruleDescription: string;
  appliesTo: string;
  /** As typed; read with parsePriority. */
  priority: string;
  active: boolean;
}

export const NEW_RULE_FORM: RuleForm = {
  ruleName: '',
  ruleContent: '',
  ruleDescription: '',
  appliesTo: 'all',
  priority: String(DEFAULT_PRIORITY),
  active: true,
};

const firstText = (...values: unknown[]): string => {
  for (const v of values) if (typeof v === 'string') return v;
  return '';
};

/** A stored rule as a reply rule; null for never-apply rules and rules without a numeric id. */
export function readReplyRule(raw: unknown): ReplyRule | null {
  const r = asObject(raw) ?? {};
  const kind = firstText(r.applies_to, r.category);
  if (kind === JOB_FILTER) return null;
  const id = typeof r.id === 'number' ? r.id : typeof r.id === 'string' && /^\d+$/.test(r.id) ? Number(r.id) : null;
  if (id === null) return null;
  return {
    id,
    ruleName: firstText(r.rule_name, r.name),
    ruleDescription: firstText(r.rule_description, r.pattern),
    ruleContent: firstText(r.rule_content, r.response_template),
    priority: typeof r.priority === 'number' && Number.isFinite(r.priority) ? r.priority : DEFAULT_PRIORITY,
    appliesTo: kind || 'all',
    active: flag(r.active) || flag(r.is_active),
  };
}

export const readReplyRules = (stored: readonly unknown[]): ReplyRule[] =>
  stored.map(readReplyRule).filter((r): r is ReplyRule => r !== null);

/** Lowest priority first; rules of equal priority keep the store's order. */
export const sortRules = (rules: readonly ReplyRule[]): ReplyRule[] =>
  [...rules].sort((a, b) => a.priority - b.priority);

/** With a category chosen, its rules and those for all e-mails. */
export function filterRules(sorted: readonly ReplyRule[], filter: ReplyCategory): ReplyRule[] {
  return filter === 'all' ? [...sorted] : sorted.filter((r) => r.appliesTo === filter || r.appliesTo === 'all');
}

export const clampPriority = (n: number): number => Math.min(MAX_PRIORITY, Math.max(MIN_PRIORITY, Math.trunc(n)));

export interface RuleMove {
  /** Every reply rule's id in the new order. */
  order: number[];
  /** Priorities to write so that the order holds, each within 1–10. */
  priorities: Array<{ id: number; priority: number }>;
}

/**
 * Swaps a rule with its neighbour in the full sorted list (never the filtered
 * one). The pair trades priorities; equal priorities stay and the order
 * decides. Null at either end.
 */
export function moveRule(sorted: readonly ReplyRule[], id: number, direction: -1 | 1): RuleMove | null {
  const at = sorted.findIndex((r) => r.id === id);
  const to = at + direction;
  if (at < 0 || to < 0 || to >= sorted.length) return null;
  const order = sorted.map((r) => r.id);
  [order[at], order[to]] = [order[to], order[at]];
  const moved = sorted[at];
  const other = sorted[to];
  const priorities: RuleMove['priorities'] = [];
  const movedTo = clampPriority(other.priority);
  const otherTo = clampPriority(moved.priority);
  if (movedTo !== moved.priority) priorities.push({ id: moved.id, priority: movedTo });
  if (otherTo !== other.priority) priorities.push({ id: other.id, priority: otherTo });
  return { order, priorities };
}

/**
 * A typed priority: a whole number from its leading digits (a leading minus
 * included), 5 when that gives no number or 0, then held within 1–10.
 */
export function parsePriority(typed: string): number {
  const n = Number.parseInt(typed.trim(), 10);
  if (!Number.isFinite(n) || n === 0) return DEFAULT_PRIORITY;
  return clampPriority(n);
}

export const RULE_FORM_INVALID = 'Rule needs a name and content.';

export const ruleFormError = (form: RuleForm): string | null =>
  hasText(form.ruleName) && hasText(form.ruleContent) ? null : RULE_FORM_INVALID;

export function ruleBody(form: RuleForm): Record<string, unknown> {
  return {
    rule_name: form.ruleName,
    rule_description: form.ruleDescription,
    rule_content: form.ruleContent,
    priority: parsePriority(form.priority),
    applies_to: form.appliesTo,
    is_active: form.active,
  };
}

export const formOfRule = (r: ReplyRule): RuleForm => ({
  ruleName: r.ruleName,
  ruleContent: r.ruleContent,
  ruleDescription: r.ruleDescription,
  appliesTo: r.appliesTo,
  priority: String(r.priority),
  active: r.active,
});

/** The form as its save compares: the priority as it is read. */
export const ruleFormNormal = (form: RuleForm): RuleForm => ({ ...form, priority: String(parsePriority(form.priority)) });

/** The new-rule form holds something other than `base`, the empty form. */
export const ruleFormEdited = (form: RuleForm, base: RuleForm): boolean =>
  (Object.keys(base) as (keyof RuleForm)[]).some((k) => form[k] !== base[k]);

export const categoryBadge = (value: string): string =>
  REPLY_CATEGORIES.find((c) => c.value === value)?.badge ?? value;

export const toggledMessage = (r: ReplyRule): string => `${r.active ? 'Disabled' : 'Enabled'} "${r.ruleName}".`;

export const emptyListTexts = (filter: ReplyCategory): [string, string] =>
  filter === 'all'
    ? ['No rules yet.', 'Add your first rule to nudge the AI toward the tone you want.']
    : ['No rules in this category.', 'Switch the filter or add a rule that applies here.'];
