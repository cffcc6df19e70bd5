// Never-apply rules: reading them from the rule store, their sentences and bodies.
import { isFilterRule, FILTER_RULE_CATEGORY, type RuleBody, type StoredRule } from '../domain/responseRules';
import { asObject } from '../domain/json';

export const FIELDS = [
  { value: 'title', label: 'job title' },
  { value: 'company', label: 'company' },
  { value: 'location', label: 'location' },
] as const;
export const CONDITIONS = [
  { value: 'contains', label: 'contains' },
  { value: 'excludes', label: "doesn't contain" },
  { value: 'matches', label: 'is exactly' },
] as const;
export const ACTIONS = [
  { value: 'skip', label: 'skip it' },
  { value: 'apply', label: 'apply to it' },
] as const;

export interface FilterRule {
  /** The stored id as text, or "tmp-…" while unsaved. */
  id: string;
  name: string;
  field: string;
  condition: string;
  value: string;
  action: string;
  enabled: boolean;
  order: number;
}

export const isUnsaved = (r: FilterRule) => r.id.startsWith('tmp-');

const text = (v: unknown) => (typeof v === 'string' ? v : '');

/** A stored rule as the page holds it; content that is no JSON object reads as the defaults. */
export function readFilterRule(s: StoredRule): FilterRule {
  let content: Record<string, unknown> = {};
  const raw = s.rule_content ?? s.response_template;
  if (typeof raw === 'string') {
    try {
      content = asObject(JSON.parse(raw)) ?? {};
    } catch {
      content = {};
    }
  }
  const active = s.is_active ?? s.active;
  return {
    id: String(s.id ?? ''),
    name: text(s.rule_name ?? s.name),
    field: text(content.field) || 'title',
    condition: text(content.condition) || 'contains',
    value: text(content.value),
    action: text(content.action) || 'apply',
    enabled: active === undefined || active === null ? true : active === true || active === 1,
    order: typeof s.priority === 'number' && Number.isFinite(s.priority) ? s.priority : 0,
  };
}

/** The filter rules of the store, in the store's order. */
export const filterRules = (stored: readonly StoredRule[]) => stored.filter(isFilterRule).map(readFilterRule);

export function newRule(id: string, order: number): FilterRule {
  return { id, name: '', field: 'title', condition: 'contains', value: '', action: 'apply', enabled: true, order };
}

const labelOf = (list: readonly { value: string; label: string }[], v: string) => list.find((x) => x.value === v)?.label ?? v;

/** "If the job title contains "senior", skip it." */
export function ruleSentence(r: FilterRule): string {
  const value = r.value.trim();
  const shown = value ? `"${value}"` : '…';
  const action = r.action === 'apply' ? 'apply to it' : 'skip it';
  return `If the ${labelOf(FIELDS, r.field)} ${labelOf(CONDITIONS, r.condition)} ${shown}, ${action}.`;
}

/**
 * The body of a create or update. Updates carry no priority: the order is the
 * reorder call's, and a late update must not move a rule back.
 */
export function ruleBody(r: FilterRule, withPriority: boolean): RuleBody {
  return {
    rule_name: r.name,
    rule_description: `${r.field} ${r.condition} "${r.value}" → ${r.action}`,
    rule_content: JSON.stringify({ condition: r.condition, field: r.field, value: r.value, action: r.action }),
    is_active: r.enabled,
    applies_to: FILTER_RULE_CATEGORY,
    ...(withPriority && Number.isFinite(r.order) ? { priority: r.order } : {}),
  };
}

/** The stored rules, each edited one in its local version, then the unsaved ones. */
export function mergeRules(stored: readonly FilterRule[], local: readonly FilterRule[], edited: ReadonlySet<string>): FilterRule[] {
  const mine = new Map(local.map((r) => [r.id, r]));
  return [...stored.map((s) => (edited.has(s.id) && mine.get(s.id)) || s), ...local.filter(isUnsaved)];
}

/**
 * The list after dropping `from` on `to`: the rule is taken out and put at the
 * index the target had, counted in the shortened list. Null when nothing moves.
 */
export function moveRule<T extends { id: string }>(list: readonly T[], from: string, to: string): T[] | null {
  const a = list.findIndex((r) => r.id === from);
  const b = list.findIndex((r) => r.id === to);
  if (a < 0 || b < 0 || a === b) return null;
  const next = list.filter((_, i) => i !== a);
  next.splice(b, 0, list[a]);
  return next;
}

/** "Remove "No seniors"?" label: the name in quotes, or "this rule". */
export const ruleLabel = (r: FilterRule) => (r.name.trim() ? `"${r.name}"` : 'this rule');
