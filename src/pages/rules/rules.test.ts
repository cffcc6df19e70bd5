import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { rebase } from '../../shared/components/draft';
import { moveRule, newRule, readFilterRule, ruleBody, ruleLabel, rulesForm, rulesInOrder, ruleSentence, type FilterRule } from './rules';
import { RuleSaver } from './ruleSaver';

const rule = (patch: Partial<FilterRule>): FilterRule => ({ ...newRule('1', 0), ...patch });

describe('rule sentences', () => {
  it.each<[Partial<FilterRule>, string]>([
    [{ field: 'title', condition: 'contains', value: 'senior', action: 'skip' }, 'If the job title contains "senior", skip it.'],
    [{ value: '  ' }, 'If the job title contains …, apply to it.'],
    [{ field: 'company', condition: 'excludes', value: ' Acme ', action: 'apply' }, 'If the company doesn\'t contain "Acme", apply to it.'],
    [{ field: 'location', condition: 'matches', value: 'Remote', action: 'block' }, 'If the location is exactly "Remote", skip it.'],
  ])('%j', (patch, sentence) => {
    expect(ruleSentence(rule(patch))).toBe(sentence);
  });

  it.each([
    [' Seniors ', '" Seniors "'],
    ['  ', 'this rule'],
  ])('label of %j is %s', (name, label) => {
    expect(ruleLabel(rule({ name }))).toBe(label);
  });
});

describe('reading and writing rules', () => {
  it.each<[string, Record<string, unknown>, Partial<FilterRule>]>([
    [
      'stored members',
      { id: 4, rule_name: 'No seniors', rule_content: '{"field":"company","condition":"matches","value":"X","action":"skip"}', is_active: false, priority: 3 },
      { id: '4', name: 'No seniors', field: 'company', condition: 'matches', value: 'X', action: 'skip', enabled: false, order: 3 },
    ],
    ['fallback members', { id: 5, name: 'n', response_template: '{"value":"v"}', active: 1 }, { name: 'n', value: 'v', field: 'title', enabled: true, order: 0 }],
    ['content that is no JSON object', { id: 6, rule_content: '[1,2]' }, { field: 'title', condition: 'contains', value: '', action: 'apply', enabled: true }],
    ['content that is no JSON', { id: 7, rule_content: 'if title then skip' }, { value: '', action: 'apply' }],
  ])('%s', (_name, stored, expected) => {
    expect(readFilterRule(stored)).toMatchObject(expected);
  });

  it('writes the body in its order, the order included for a create and an update alike', () => {
    const r = rule({ name: 'n', value: 'senior', action: 'skip', order: 2 });
    const body = ruleBody(r);
    expect(body).toEqual({
      rule_name: 'n',
      rule_description: 'title contains "senior" → skip',
      rule_content: '{"condition":"contains","field":"title","value":"senior","action":"skip"}',
      is_active: true,
      applies_to: 'job_filter',
      priority: 2,
    });
    expect(ruleBody({ ...r, order: NaN })).not.toHaveProperty('priority');
  });

  it('shows stored rules in stored order, an edited one in its local version, then unsaved ones', () => {
    const before = rulesForm([rule({ id: '1', name: 'a' }), rule({ id: '2', name: 'b' }), rule({ id: '3', name: 'c' })]);
    const local = { ...before, rules: { ...before.rules, '2': rule({ id: '2', name: 'b edited' }), 'tmp-9': rule({ id: 'tmp-9', name: 'new' }) } };
    const read = rulesForm([rule({ id: '3', name: 'c' }), rule({ id: '1', name: 'a stored' }), rule({ id: '2', name: 'b stored', value: 'x' })]);
    expect(rulesInOrder(rebase(before, local, read)).map((r) => [r.name, r.value])).toEqual([
      ['c', ''],
      ['a stored', ''],
      ['b edited', 'x'],
      ['new', ''],
    ]);
  });

  it('keeps an order the user dragged while a read brings another, and lists rules added elsewhere after it', () => {
    const before = rulesForm([rule({ id: '1' }), rule({ id: '2' })]);
    const dragged = { ...before, order: ['2', '1'] };
    const read = rulesForm([rule({ id: '1' }), rule({ id: '4' }), rule({ id: '2' })]);
    expect(rulesInOrder(rebase(before, dragged, read)).map((r) => r.id)).toEqual(['2', '1', '4']);
  });
});

describe('the reorder index', () => {
  const ids = ['1', '2', '3', '4'].map((id) => ({ id }));
  it.each<[string, string, string[] | null]>([
    ['3', '1', ['3', '1', '2', '4']],
    ['1', '3', ['2', '3', '1', '4']],
    ['4', '3', ['1', '2', '4', '3']],
    ['2', '2', null],
    ['2', 'x', null],
  ])('dropping %s on %s', (from, to, order) => {
    expect(moveRule(ids, from, to)?.map((r) => r.id) ?? null).toEqual(order);
  });
});

describe('saving rules as they change', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function setup(send: (r: FilterRule) => Promise<unknown> = vi.fn(async () => undefined)) {
    const errors: unknown[] = [];
    const saver = new RuleSaver<FilterRule>({ send, delayMs: 300, onError: (e) => errors.push(e) });
    return { saver, send, errors };
  }

  it('sends one update 300 ms after the last change, with the latest state', async () => {
    const send = vi.fn(async (_r: FilterRule) => undefined);
    const { saver } = setup(send);
    for (const value of ['s', 'se', 'sen']) {
      saver.change(rule({ value }));
      await vi.advanceTimersByTimeAsync(200);
    }
    expect(send).not.toHaveBeenCalled();
    expect(saver.edited.has('1')).toBe(true);
    await vi.advanceTimersByTimeAsync(100);
    expect(send.mock.calls.map(([r]) => r.value)).toEqual(['sen']);
    expect(saver.edited.has('1')).toBe(false);
  });

  it('times each rule on its own', async () => {
    const send = vi.fn(async (_r: FilterRule) => undefined);
    const { saver } = setup(send);
    saver.change(rule({ id: '1' }));
    await vi.advanceTimersByTimeAsync(200);
    saver.change(rule({ id: '2' }));
    await vi.advanceTimersByTimeAsync(100);
    expect(send.mock.calls.map(([r]) => r.id)).toEqual(['1']);
    await vi.advanceTimersByTimeAsync(200);
    expect(send.mock.calls.map(([r]) => r.id)).toEqual(['1', '2']);
  });

  it('keeps the mark while a newer change waits, and after a failure', async () => {
    let release!: () => void;
    const send = vi.fn((_r: FilterRule) => new Promise<void>((r) => (release = r)));
    const { saver, errors } = setup(send);
    saver.change(rule({ value: 'a' }));
    await vi.advanceTimersByTimeAsync(300);
    saver.change(rule({ value: 'ab' }));
    release();
    await vi.advanceTimersByTimeAsync(0);
    expect(saver.edited.has('1')).toBe(true);

    send.mockRejectedValueOnce(new Error('nope'));
    await vi.advanceTimersByTimeAsync(300);
    expect(errors).toHaveLength(1);
    expect(saver.edited.has('1')).toBe(true);
  });

  it('counts a rule as refused only while its latest save failed', async () => {
    const send = vi.fn(async (_r: FilterRule) => undefined);
    const { saver } = setup(send);
    send.mockRejectedValueOnce(new Error('Value too long'));
    saver.change(rule({ value: 'principal' }));
    await vi.advanceTimersByTimeAsync(300);
    expect(saver.failed.has('1')).toBe(true);

    // A new change clears it while it waits; its save succeeding keeps it clear.
    saver.change(rule({ value: 'staff' }));
    expect(saver.failed.has('1')).toBe(false);
    await vi.advanceTimersByTimeAsync(300);
    expect(saver.failed.has('1')).toBe(false);

    // A failed save that a newer change overtook does not mark the rule.
    let fail!: (e: Error) => void;
    send.mockImplementationOnce(() => new Promise((_ok, no) => (fail = no)));
    saver.change(rule({ value: 'lead' }));
    await vi.advanceTimersByTimeAsync(300);
    saver.change(rule({ value: 'leads' }));
    fail(new Error('late'));
    await vi.advanceTimersByTimeAsync(0);
    expect(saver.failed.has('1')).toBe(false);
    await expect(saver.saveNow(rule({ value: 'leads' }))).resolves.toMatchObject({ value: 'leads' });
    expect(saver.failed.has('1')).toBe(false);
  });

  it('sends a rule’s saves one after another, in order', async () => {
    const started: string[] = [];
    const finish: (() => void)[] = [];
    const send = vi.fn((r: FilterRule) => {
      started.push(r.value);
      return new Promise<void>((done) => finish.push(done));
    });
    const { saver } = setup(send);
    saver.change(rule({ value: 'first' }));
    await vi.advanceTimersByTimeAsync(300);
    const now = saver.saveNow(rule({ value: 'second' }));
    await vi.advanceTimersByTimeAsync(0);
    expect(started).toEqual(['first']);
    finish[0]();
    await vi.advanceTimersByTimeAsync(0);
    expect(started).toEqual(['first', 'second']);
    finish[1]();
    await expect(now).resolves.toMatchObject({ value: 'second' });
  });

  it('sends what is waiting at once when the page is left, and nothing for a deleted rule', async () => {
    const send = vi.fn(async (_r: FilterRule) => undefined);
    const { saver } = setup(send);
    saver.change(rule({ id: '1', value: 'kept' }));
    saver.change(rule({ id: '2', value: 'deleted' }));
    saver.forget('2');
    await saver.flushAll();
    expect(send.mock.calls.map(([r]) => r.value)).toEqual(['kept']);
    await vi.advanceTimersByTimeAsync(1000);
    expect(send).toHaveBeenCalledTimes(1);
  });
});
