import { describe, expect, it } from 'vitest';
import { ruleBody, type FilterRule } from '../../shared/domain/filterRules';
import { readCompleteness } from '../../shared/domain/profile';
import { DEFAULT_RUN_CONFIG, type RunConfig } from '../../shared/domain/runConfig';
import {
  covered,
  employerSuggestions,
  inheritedTitles,
  needRows,
  neverApplyRule,
  planRules,
  submitSearchStep,
  type BoardCard,
  type SubmitDeps,
} from './logic';

const rule = (field: string, value: string, over: Partial<FilterRule> = {}): FilterRule => ({
  id: '1',
  name: '',
  field,
  condition: 'contains',
  value,
  action: 'skip',
  enabled: true,
  order: 0,
  ...over,
});

describe('step 1: what the bot needs', () => {
  it('lists the blocking sections, labelled by section, else by position, else by key', () => {
    const report = readCompleteness({
      success: true,
      report: {
        ready: false,
        blocking: ['resume', 'sensitive', 'custom'],
        blocking_labels: ['Resume', 'Required questions', ''],
        sections: {
          personal: { label: 'Personal info', status: 'complete', blocking: false },
          resume: { label: 'Résumé', status: 'missing', blocking: true },
          sensitive: { status: 'missing', blocking: true },
          custom: { blocking: true },
          work_history: { label: 'Work history', status: 'complete', blocking: true },
        },
      },
    })!;
    expect(needRows(report).map((r) => [r.label, r.done, r.tab])).toEqual([
      ['Résumé', false, 'resume'],
      ['Required questions', false, 'preferences'],
      ['custom', false, 'profile'],
      ['Work history', true, 'experience'],
    ]);
  });
});

describe('step 3: never-apply values', () => {
  const rules = [rule('title', 'Recruiter'), rule('company', 'Harbor Analytics', { action: 'apply' }), rule('company', 'Pinecone  Labs')];

  it.each<[string, 'company' | 'title', string, boolean]>([
    ['a title under a title rule', 'title', ' recruiter ', true],
    ['the same value on the company field', 'company', 'Recruiter', false],
    ['a rule that applies is no skip rule', 'company', 'Harbor Analytics', false],
    ['blanks and case do not matter', 'company', 'pinecone labs', true],
  ])('%s: covered %s', (_name, field, value, is) => {
    expect(covered(rules, field, value)).toBe(is);
  });

  it('creates one rule for a company entered twice, named from the first entry tidied, titles after companies', () => {
    const plan = planRules(['  Acme   Corp ', 'acme corp', '', 'Pinecone Labs'], ['Recruiter', 'Intern', 'intern '], rules);
    expect(plan).toEqual({
      create: [
        { field: 'company', value: 'Acme Corp' },
        { field: 'title', value: 'Intern' },
      ],
      existing: 2,
    });
    expect(neverApplyRule(plan.create[0]).name).toBe('Never apply to Acme Corp');
    expect(ruleBody(neverApplyRule(plan.create[1]))).toEqual({
      rule_name: 'Never apply to "Intern" roles',
      rule_description: 'title contains "Intern" → skip',
      rule_content: '{"condition":"contains","field":"title","value":"Intern","action":"skip"}',
      is_active: true,
      applies_to: 'job_filter',
    });
  });

  it('offers current employers once each, leaving out those listed or covered', () => {
    const work = [
      { company: ' Northwind   Labs ', current: true },
      { company: 'northwind labs', current: true },
      { company: 'Old Co', current: false },
      { company: 'Pinecone Labs', current: true },
      { company: 'Blue Harbor', current: true },
      { company: '  ', current: true },
    ];
    expect(employerSuggestions(work, ['BLUE HARBOR'], rules)).toEqual(['Northwind Labs']);
  });
});

describe('step 3: the submit', () => {
  const config: RunConfig = { ...DEFAULT_RUN_CONFIG, jobTitles: '', resolvedJobTitles: ['SRE'], jobTitlesInherited: true };
  const card = (slug: string, over: Partial<BoardCard> = {}): BoardCard => ({
    slug,
    name: slug[0].toUpperCase() + slug.slice(1),
    config,
    jobTitles: 'Data Engineer, SRE',
    locations: 'Remote',
    edited: true,
    ...over,
  });

  function run(
    cards: BoardCard[],
    never: { companies?: string[]; titles?: string[]; rules?: FilterRule[] },
    fail: { config?: string; ruleAt?: number } = {},
  ) {
    const toasts: string[] = [];
    const calls: string[] = [];
    let rulesMade = 0;
    const deps: SubmitDeps = {
      saveConfig: async (slug, c) => {
        calls.push(`config ${slug} ${c.jobTitles} / ${c.locations}`);
        if (fail.config === slug) throw new Error('Titles too long');
        return c.jobTitles.split(',').filter(Boolean);
      },
      createRule: async (r) => {
        calls.push(`rule ${r.name}`);
        if (rulesMade === fail.ruleAt) throw new Error('Store is busy');
        rulesMade++;
      },
      toast: (type, m) => toasts.push(`${type}: ${m}`),
      onCardSaved: (slug) => calls.push(`saved ${slug}`),
      errorText: (e) => (e as Error).message,
    };
    const done = submitSearchStep(cards, { companies: [], titles: [], rules: [], ...never }, deps);
    return done.then((ok) => ({ ok, toasts, calls }));
  }

  it.each<[string, Parameters<typeof run>, boolean, string[]]>([
    [
      'two edited cards, then two rules',
      [[card('dice'), card('indeed', { edited: false }), card('linkedin', { jobTitles: '' })], { companies: ['Acme'], titles: ['Intern'] }],
      true,
      [
        'success: Dice filters saved — 2 job titles active',
        'success: Linkedin filters saved',
        'success: 2 never-apply rules added',
      ],
    ],
    [
      'a card whose settings have not loaded stops everything',
      [[card('dice', { config: null }), card('indeed')], { companies: ['Acme'] }],
      false,
      ["error: Dice: filters haven't loaded yet — try again in a moment."],
    ],
    [
      'a failed settings save stops before the rules',
      [[card('dice')], { companies: ['Acme'] }, { config: 'dice' }],
      false,
      ['error: Could not save Dice filters: Titles too long'],
    ],
    [
      'the second rule fails: the first stays saved',
      [[], { companies: ['Acme', 'Globex'], titles: ['Intern'] }, { ruleAt: 1 }],
      false,
      ["error: Couldn't save never-apply rules: Store is busy (1 saved)"],
    ],
    ['the first rule fails', [[], { companies: ['Acme'] }, { ruleAt: 0 }], false, ["error: Couldn't save never-apply rules: Store is busy"]],
    ['nothing to do', [[], {}], true, []],
    ['only existing rules', [[], { companies: ['acme'], rules: [rule('company', 'Acme')] }], true, ['info: That never-apply rule already exists.']],
    [
      'several existing',
      [[], { companies: ['acme'], titles: ['intern'], rules: [rule('company', 'Acme'), rule('title', 'Intern')] }],
      true,
      ['info: Those never-apply rules already exist.'],
    ],
    [
      'new and existing',
      [[], { companies: ['acme', 'Globex'], rules: [rule('company', 'Acme')] }],
      true,
      ['success: 1 never-apply rule added · 1 already existed'],
    ],
  ])('%s', async (_name, args, ok, toasts) => {
    const result = await run(...args);
    expect(result.ok).toBe(ok);
    expect(result.toasts).toEqual(toasts);
  });

  it('saves the cards in order with their new titles and locations, the rules one after another', async () => {
    const { calls } = await run([card('dice', { jobTitles: 'QA' }), card('indeed', { locations: 'Austin, TX' })], { titles: ['Intern'] });
    expect(calls).toEqual([
      'config dice QA / Remote',
      'saved dice',
      'config indeed Data Engineer, SRE / Austin, TX',
      'saved indeed',
      'rule Never apply to "Intern" roles',
    ]);
  });

  it('says which titles a card inherits while its own are blank', () => {
    expect(inheritedTitles(card('dice', { jobTitles: ' ' }))).toBe(
      'Searching SRE from your profile. Type here to use different titles for Dice only.',
    );
    expect(inheritedTitles(card('dice'))).toBeNull();
  });
});
