// Never-apply rules: the choices, sentences, and the page's list operations.
import type { FilterRule } from '../../shared/domain/filterRules';
export { filterRules, readFilterRule, ruleBody, type FilterRule } from '../../shared/domain/filterRules';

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

export const isUnsaved = (r: FilterRule) => r.id.startsWith('tmp-');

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

/** The page's form: the rules by id, and the order they are checked in (the rules added here follow it). */
export interface RulesForm {
  order: string[];
  rules: Record<string, FilterRule>;
}

export const rulesForm = (stored: readonly FilterRule[]): RulesForm => ({
  order: stored.map((r) => r.id),
  rules: Object.fromEntries(stored.map((r) => [r.id, r])),
});

/** The rules as the page lists them: in the form's order, then those added here. */
export function rulesInOrder(form: RulesForm): FilterRule[] {
  const listed = form.order.filter((id) => id in form.rules);
  const rest = Object.keys(form.rules).filter((id) => !listed.includes(id));
  return [...listed, ...rest].map((id) => form.rules[id]);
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
