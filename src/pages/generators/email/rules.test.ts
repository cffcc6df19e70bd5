import { describe, expect, it } from 'vitest';
import {
  filterRules,
  moveRule,
  NEW_RULE_FORM,
  parsePriority,
  readReplyRule,
  readReplyRules,
  ruleBody,
  ruleFormEdited,
  ruleFormError,
  sortRules,
  type ReplyRule,
} from './rules';

const rule = (id: number, priority: number, appliesTo = 'all'): ReplyRule => ({
  id,
  ruleName: `r${id}`,
  ruleDescription: '',
  ruleContent: 'c',
  priority,
  appliesTo,
  active: true,
});

describe('reading stored rules', () => {
  it.each([
    [
      'the current field names',
      { id: 1, rule_name: 'Thank', rule_description: 'd', rule_content: 'c', priority: 2, applies_to: 'recruiters', is_active: true },
      { id: 1, ruleName: 'Thank', ruleDescription: 'd', ruleContent: 'c', priority: 2, appliesTo: 'recruiters', active: true },
    ],
    [
      'the older field names',
      { id: '7', name: 'Old', pattern: 'p', response_template: 't', category: 'interviews', active: 1 },
      { id: 7, ruleName: 'Old', ruleDescription: 'p', ruleContent: 't', priority: 5, appliesTo: 'interviews', active: true },
    ],
    [
      'nothing but an id',
      { id: 3 },
      { id: 3, ruleName: '', ruleDescription: '', ruleContent: '', priority: 5, appliesTo: 'all', active: false },
    ],
    ['a never-apply rule', { id: 4, applies_to: 'job_filter', rule_name: 'x' }, null],
    ['a never-apply rule by its category', { id: 5, category: 'job_filter' }, null],
    ['a rule without an id', { rule_name: 'x' }, null],
  ])('%s', (_label, stored, expected) => {
    expect(readReplyRule(stored)).toEqual(expected);
  });
});

describe('rule order and filters', () => {
  it('sorts by priority, lowest first, keeping the store order for equal priorities', () => {
    const rules = readReplyRules([
      { id: 1, priority: 5 },
      { id: 2, priority: 1 },
      { id: 3, priority: 5 },
      { id: 4, applies_to: 'job_filter', priority: 0 },
      { id: 5, priority: 3 },
      { id: 6 },
    ]);
    expect(sortRules(rules).map((r) => r.id)).toEqual([2, 5, 1, 3, 6]);
  });

  const sorted = [rule(1, 1, 'recruiters'), rule(2, 2, 'interviews'), rule(3, 3, 'all'), rule(4, 4, 'rejections')];
  it.each([
    ['all', [1, 2, 3, 4]],
    ['recruiters', [1, 3]],
    ['interviews', [2, 3]],
    ['rejections', [3, 4]],
  ] as const)('the filter %s lists %j', (filter, ids) => {
    expect(filterRules(sorted, filter).map((r) => r.id)).toEqual(ids);
  });
});

describe('moving a rule', () => {
  const sorted = [rule(1, 1), rule(2, 4), rule(3, 4), rule(4, 9)];
  it.each([
    ['the first one up', 1, -1, null],
    ['the last one down', 4, 1, null],
    ['an unknown rule', 99, 1, null],
    ['up past a different priority: they trade priorities', 2, -1, { order: [2, 1, 3, 4], priorities: [{ id: 2, priority: 1 }, { id: 1, priority: 4 }] }],
    ['down past an equal priority: the order decides', 2, 1, { order: [1, 3, 2, 4], priorities: [] }],
    ['the last one up', 4, -1, { order: [1, 2, 4, 3], priorities: [{ id: 4, priority: 4 }, { id: 3, priority: 9 }] }],
  ] as const)('%s', (_label, id, dir, expected) => {
    expect(moveRule(sorted, id, dir)).toEqual(expected);
  });

  it('swaps with a neighbour the filter hides', () => {
    const all = [rule(1, 1, 'recruiters'), rule(2, 2, 'interviews'), rule(3, 3, 'recruiters')];
    expect(filterRules(all, 'recruiters').map((r) => r.id)).toEqual([1, 3]);
    expect(moveRule(all, 3, -1)?.order).toEqual([1, 3, 2]);
  });

  it('keeps the priorities it writes within 1–10, even when the store holds others', () => {
    const move = moveRule([rule(1, 0), rule(2, 14)], 2, -1);
    expect(move).toEqual({ order: [2, 1], priorities: [{ id: 2, priority: 1 }, { id: 1, priority: 10 }] });
  });
});

describe('the rule form', () => {
  it.each([
    ['42', 10],
    ['-3', 1],
    ['0', 5],
    ['abc', 5],
    ['7.9', 7],
    ['', 5],
    [' 8', 8],
    ['3rd', 3],
    ['-0', 5],
  ])('reads the priority %j as %i', (typed, priority) => {
    expect(parsePriority(typed)).toBe(priority);
  });

  const form = { ruleName: 'Thank', ruleContent: 'Thank them', ruleDescription: '', appliesTo: 'recruiters', priority: '42', active: false };
  it('writes every field, with the priority read from what was typed', () => {
    expect(ruleBody(form)).toEqual({
      rule_name: 'Thank',
      rule_description: '',
      rule_content: 'Thank them',
      priority: 10,
      applies_to: 'recruiters',
      is_active: false,
    });
  });

  it.each([
    [form, null],
    [{ ...form, ruleName: '  ' }, 'Rule needs a name and content.'],
    [{ ...form, ruleContent: '' }, 'Rule needs a name and content.'],
  ])('validates %j', (f, error) => {
    expect(ruleFormError(f)).toBe(error);
  });

  it.each([
    ['the empty form', NEW_RULE_FORM, NEW_RULE_FORM, false],
    ['a name half typed', { ...NEW_RULE_FORM, ruleName: 'Tha' }, NEW_RULE_FORM, true],
    ['only the category chosen', { ...NEW_RULE_FORM, appliesTo: 'interviews' }, NEW_RULE_FORM, true],
    ['a rule as stored', form, form, false],
    ['a rule switched off', { ...form, active: true }, form, true],
    ['a priority typed over', { ...form, priority: '4' }, form, true],
  ])('%s holds unsaved edits: %s', (_case, typed, base, edited) => {
    expect(ruleFormEdited(typed, base)).toBe(edited);
  });
});
