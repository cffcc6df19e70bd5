// The response-rule store shared by the never-apply filters and the e-mail
// reply rules. Rules are listed by priority, ties in the order they were stored.
import { HttpError } from '../router.mjs';
import { createRuleData } from '../data/responseRules.mjs';

const FIELDS = ['rule_name', 'rule_description', 'rule_content', 'is_active', 'applies_to', 'priority', 'name', 'category', 'active'];

function ruleFields(body) {
  if (!body || typeof body !== 'object' || Array.isArray(body)) throw new HttpError(422, 'Expected a JSON object');
  if ('priority' in body && !(typeof body.priority === 'number' && Number.isFinite(body.priority))) {
    throw new HttpError(422, 'priority must be a number');
  }
  return Object.fromEntries(FIELDS.filter((k) => k in body).map((k) => [k, body[k]]));
}

/** The store's order: by priority, ties by place in the store. */
export function listed(rules) {
  return rules
    .map((r, i) => [r, i])
    .sort((a, b) => (a[0].priority ?? 0) - (b[0].priority ?? 0) || a[1] - b[1])
    .map(([r]) => r);
}

/**
 * Puts the listed rules in the given order. They take over, in that order, the
 * places (and priorities) that they held between them; rules left out keep
 * theirs, so reordering the filters leaves the reply rules where they were.
 */
export function reorder(rules, ids) {
  if (!Array.isArray(ids) || !ids.every((id) => Number.isInteger(id))) throw new HttpError(422, 'rule_ids must be a list of whole numbers');
  if (new Set(ids).size !== ids.length) throw new HttpError(422, 'rule_ids lists a rule twice');
  const moving = ids.map((id) => {
    const rule = rules.find((r) => r.id === id);
    if (!rule) throw new HttpError(404, `Unknown rule: ${id}`);
    return rule;
  });
  const order = listed(rules);
  const slots = order.map((r, i) => (moving.includes(r) ? i : -1)).filter((i) => i >= 0);
  const priorities = slots.map((i) => order[i].priority ?? 0);
  slots.forEach((slot, n) => {
    order[slot] = moving[n];
  });
  moving.forEach((r, n) => {
    r.priority = priorities[n];
  });
  // Keep the new order among equal priorities.
  rules.splice(0, rules.length, ...order);
}

export function register(router, state) {
  state.responseRules ??= createRuleData();
  const store = () => state.responseRules;
  const find = (id) => {
    const rule = store().rules.find((r) => String(r.id) === id);
    if (!rule) throw new HttpError(404, `Unknown rule: ${id}`);
    return rule;
  };

  router.get('/api/response-rules', () => ({ rules: listed(store().rules) }));
  router.post('/api/response-rules', ({ body }) => {
    const rule = { id: store().nextId++, is_active: true, ...ruleFields(body) };
    if (typeof rule.priority !== 'number') rule.priority = store().rules.reduce((m, r) => Math.max(m, (r.priority ?? 0) + 1), 0);
    store().rules.push(rule);
    return { success: true, rule };
  });
  // Registered before "{id}", which would match "reorder" too.
  router.put('/api/response-rules/reorder', ({ body }) => {
    reorder(store().rules, body?.rule_ids);
    return { success: true };
  });
  router.put('/api/response-rules/{id}', ({ params, body }) => {
    Object.assign(find(params.id), ruleFields(body));
    return { success: true };
  });
  router.delete('/api/response-rules/{id}', ({ params }) => {
    const rules = store().rules;
    rules.splice(rules.indexOf(find(params.id)), 1);
    return { success: true };
  });
}
