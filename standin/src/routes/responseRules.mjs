// The rule store shared by never-apply rules and recruiter-reply rules.
// A reorder may name only some rules (one kind): those take the given order
// among the places they hold, and every other rule keeps its place.
import { HttpError } from '../router.mjs';
import { createResponseRules } from '../data/responseRules.mjs';

const TEXT = ['rule_name', 'rule_description', 'rule_content', 'applies_to', 'name', 'pattern', 'response_template', 'category'];

function readRuleBody(body) {
  if (!body || typeof body !== 'object' || Array.isArray(body)) throw new HttpError(422, 'Expected a JSON object');
  const out = {};
  for (const f of TEXT) {
    if (body[f] === undefined) continue;
    if (typeof body[f] !== 'string') throw new HttpError(422, `${f} must be text`);
    out[f] = body[f];
  }
  if (body.priority !== undefined) {
    if (typeof body.priority !== 'number' || !Number.isInteger(body.priority)) throw new HttpError(422, 'priority must be a whole number');
    out.priority = body.priority;
  }
  for (const f of ['is_active', 'active']) {
    if (body[f] === undefined) continue;
    if (typeof body[f] !== 'boolean') throw new HttpError(422, `${f} must be true or false`);
    out.is_active = body[f];
  }
  return out;
}

const kindOf = (rule) => rule.applies_to ?? rule.category ?? 'all';

export function register(router, state) {
  state.responseRules ??= createResponseRules();
  const store = () => state.responseRules;
  const find = (id) => {
    const rule = store().rules.find((r) => String(r.id) === String(id));
    if (!rule) throw new HttpError(404, `Rule ${id} not found`);
    return rule;
  };

  router.get('/api/response-rules', () => ({ rules: structuredClone(store().rules) }));

  router.post('/api/response-rules', ({ body }) => {
    const fields = readRuleBody(body);
    if (!fields.rule_name && !fields.name && !fields.rule_content) throw new HttpError(422, 'A rule needs a name or content');
    const rule = { rule_description: '', rule_content: '', is_active: true, ...fields, id: store().nextId++ };
    rule.applies_to = kindOf(rule);
    rule.priority ??= rule.applies_to === 'job_filter' ? 0 : 5;
    store().rules.push(rule);
    return { success: true, id: rule.id, rule };
  });

  // Registered before "/{id}" so "reorder" is never taken for an id.
  router.put('/api/response-rules/reorder', ({ body }) => {
    const ids = body?.rule_ids;
    if (!Array.isArray(ids) || ids.length === 0) throw new HttpError(422, 'rule_ids must be a non-empty list');
    const wanted = ids.map((id) => find(id));
    if (new Set(wanted).size !== wanted.length) throw new HttpError(422, 'rule_ids names a rule twice');
    const rules = store().rules;
    const slots = rules.map((r, i) => (wanted.includes(r) ? i : -1)).filter((i) => i >= 0);
    slots.forEach((slot, k) => {
      rules[slot] = wanted[k];
    });
    return { success: true };
  });

  router.put('/api/response-rules/{id}', ({ params, body }) => {
    const rule = find(params.id);
    Object.assign(rule, readRuleBody(body));
    return { success: true, rule };
  });

  router.delete('/api/response-rules/{id}', ({ params }) => {
    const rule = find(params.id);
    store().rules.splice(store().rules.indexOf(rule), 1);
    return { success: true };
  });
}
