import { afterEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from '../api/client';
import {
  createdRuleId,
  createResponseRule,
  fetchResponseRules,
  isFilterRule,
  numericRuleIds,
  reorderResponseRules,
} from './responseRules';

afterEach(() => vi.restoreAllMocks());

describe('the response-rule store', () => {
  it.each<[string, unknown, string | number | null]>([
    ['top-level id', { id: 7, rule: { id: 8 } }, 7],
    ['id of rule', { rule: { id: 8 } }, 8],
    ['id of data', { data: { id: 'r9' } }, 'r9'],
    ['empty id text', { id: '' }, null],
    ['no id', { success: true }, null],
    ['no answer', null, null],
  ])('create answer with %s', (_name, answer, id) => {
    expect(createdRuleId(answer)).toBe(id);
  });

  it.each<[string, (string | number)[], number[] | null]>([
    ['numbers', [3, 1, 2], [3, 1, 2]],
    ['numeric texts', ['3', ' 12 '], [3, 12]],
    ['a temporary id', [1, 'tmp-1700000000000'], null],
    ['a fraction', [1.5], null],
  ])('reorder ids: %s', (_name, ids, sent) => {
    expect(numericRuleIds(ids)).toEqual(sent);
  });

  it.each([
    [{ applies_to: 'job_filter' }, true],
    [{ category: 'job_filter' }, true],
    [{ applies_to: 'recruiters', category: 'job_filter' }, false],
    [{ applies_to: 'all' }, false],
    [{}, false],
  ])('filter rule %j: %s', (rule, filter) => {
    expect(isFilterRule(rule)).toBe(filter);
  });

  it('lists only rule objects and names the new rule', async () => {
    vi.spyOn(apiClient, 'get').mockResolvedValue({ rules: [{ id: 1 }, null, 'x', { id: 2 }] });
    expect(await fetchResponseRules()).toEqual([{ id: 1 }, { id: 2 }]);
    const post = vi.spyOn(apiClient, 'post').mockResolvedValue({ data: { id: 5 } });
    expect(await createResponseRule({ rule_name: 'n' })).toBe(5);
    expect(post).toHaveBeenCalledWith('/api/response-rules', { rule_name: 'n' });
  });

  it('sends the order as numbers and refuses an unsaved rule without calling', async () => {
    const put = vi.spyOn(apiClient, 'put').mockResolvedValue({});
    await reorderResponseRules(['2', 1]);
    expect(put).toHaveBeenCalledWith('/api/response-rules/reorder', { rule_ids: [2, 1] });
    await expect(reorderResponseRules([1, 'tmp-5'])).rejects.toThrow('Only saved rules can be reordered.');
    expect(put).toHaveBeenCalledTimes(1);
  });
});
