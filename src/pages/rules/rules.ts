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
