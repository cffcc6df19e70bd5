// The one client of the backend's response-rule store. The store holds both the
// never-apply filter rules and the recruiter e-mail reply rules.
import type { QueryClient } from '@tanstack/react-query';
import { apiClient } from '../api/client';
import { asObject, text } from './json';

export const responseRuleKeys = {
  /** The e-mail reply rules. */
  replies: ['response-rules'] as const,
  /** The never-apply filter rules. */
  filters: ['automation', 'rules'] as const,
};

/** The category of the store's filter rules. */
export const FILTER_RULE_CATEGORY = 'job_filter';

/** A rule as the store lists it; every member may be missing. */
export interface StoredRule {
  id?: number | string;
  rule_name?: string | null;
  name?: string | null;
  rule_description?: string | null;
  pattern?: string | null;
  rule_content?: string | null;
  response_template?: string | null;
  is_active?: boolean | number | null;
  active?: boolean | number | null;
  priority?: number | null;
  applies_to?: string | null;
  category?: string | null;
  [other: string]: unknown;
}

/** The members a create or update sends (only those given). */
export interface RuleBody {
  rule_name?: string;
  rule_description?: string;
  rule_content?: string;
  is_active?: boolean;
  applies_to?: string;
  priority?: number;
}

/** The rule's category: `applies_to`, else `category`. */
export function ruleCategory(rule: StoredRule): string | undefined {
  const v = rule.applies_to ?? rule.category;
  return text(v, undefined);
}

export function isFilterRule(rule: StoredRule): boolean {
  return ruleCategory(rule) === FILTER_RULE_CATEGORY;
}

const isId = (v: unknown): v is string | number =>
  (typeof v === 'number' && Number.isFinite(v)) || (typeof v === 'string' && v !== '');

/** The new rule's identifier from a create answer: `id`, `rule.id` or `data.id`. */
export function createdRuleId(answer: unknown): string | number | null {
  const a = asObject(answer);
  for (const v of [a?.id, asObject(a?.rule)?.id, asObject(a?.data)?.id]) if (isId(v)) return v;
  return null;
}

/** Every rule of the store, in the store's order. */
export async function fetchResponseRules(signal?: AbortSignal): Promise<StoredRule[]> {
  const answer = asObject(await apiClient.get('/api/response-rules', { signal }));
  const rules = answer?.rules;
  return Array.isArray(rules) ? rules.filter((r): r is StoredRule => asObject(r) !== null) : [];
}

/** Creates a rule; resolves to its identifier, or null when the answer names none. */
export async function createResponseRule(body: RuleBody): Promise<string | number | null> {
  return createdRuleId(await apiClient.post('/api/response-rules', body));
}

export function updateResponseRule(id: string | number, body: RuleBody): Promise<unknown> {
  return apiClient.put(`/api/response-rules/${encodeURIComponent(String(id))}`, body);
}

export function deleteResponseRule(id: string | number): Promise<unknown> {
  return apiClient.delete(`/api/response-rules/${encodeURIComponent(String(id))}`);
}

/** The reorder call's identifiers as numbers; null when one is no whole number. */
export function numericRuleIds(ids: readonly (string | number)[]): number[] | null {
  const out: number[] = [];
  for (const id of ids) {
    const n = typeof id === 'number' ? id : /^\s*-?\d+\s*$/.test(id) ? Number(id) : NaN;
    if (!Number.isSafeInteger(n)) return null;
    out.push(n);
  }
  return out;
}

/**
 * Puts the given rules in this order. Rules left out keep their places; the
 * listed ones are arranged among the places they held.
 */
export function reorderResponseRules(ids: readonly (string | number)[]): Promise<unknown> {
  const ruleIds = numericRuleIds(ids);
  if (!ruleIds) return Promise.reject(new Error('Only saved rules can be reordered.'));
  return apiClient.put('/api/response-rules/reorder', { rule_ids: ruleIds });
}

/** Every rule change refreshes both kinds of rule. */
export function refreshResponseRules(client: QueryClient): Promise<void> {
  return Promise.all([
    client.invalidateQueries({ queryKey: responseRuleKeys.filters }),
    client.invalidateQueries({ queryKey: responseRuleKeys.replies }),
  ]).then(() => undefined);
}
