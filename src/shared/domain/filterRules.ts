// Never-apply rules as pages hold them: read from the response-rule store and
// written back as its rule bodies. Shared by the rules page and the walkthrough.
import { queryOptions } from '@tanstack/react-query';
import { asObject, text } from './json';
import {
  fetchResponseRules,
  FILTER_RULE_CATEGORY,
  isFilterRule,
  responseRuleKeys,
  type RuleBody,
  type StoredRule,
} from './responseRules';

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

/** The body of a create and of an update alike, the rule's order as its priority. */
export function ruleBody(r: FilterRule): RuleBody {
  return {
    rule_name: r.name,
    rule_description: `${r.field} ${r.condition} "${r.value}" → ${r.action}`,
    rule_content: JSON.stringify({ condition: r.condition, field: r.field, value: r.value, action: r.action }),
    is_active: r.enabled,
    applies_to: FILTER_RULE_CATEGORY,
    ...(Number.isFinite(r.order) ? { priority: r.order } : {}),
  };
}

/** The filter rules, cached under their own key; every rule change refreshes it. */
export const filterRulesQuery = queryOptions({
  queryKey: responseRuleKeys.filters,
  queryFn: async ({ signal }) => filterRules(await fetchResponseRules(signal)),
});
