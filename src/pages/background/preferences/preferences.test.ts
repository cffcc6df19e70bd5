import { describe, expect, it } from 'vitest';
import { answersFooterText, answersSavedText, DEFAULT_PREFS, explicitCount, readAnswers, readPreferences, unansweredRequired } from './preferences';

describe('required answers', () => {
  it.each<[unknown, boolean | null]>([
    [true, true],
    [1, true],
    ['1', true],
    [false, false],
    ['false', false],
    ['0', false],
    [0, false],
    ['yes', false],
    [null, null],
    [undefined, null],
  ])('a stored %j reads as %j', (stored, shown) => {
    expect(readAnswers({ sensitive: { work_authorized: stored } }).work_authorized).toBe(shown);
  });

  it('counts the required questions still open', () => {
    const answers = readAnswers({
      sensitive: { work_authorized: true, requires_sponsorship: false, criminal_history: false, background_check_consent: 1, drug_test_consent: '1' },
    });
    expect(unansweredRequired(answers)).toBe(1);
    expect(answersFooterText(1)).toBe('1 required question still unanswered');
    expect(answersFooterText(2)).toBe('2 required questions still unanswered');
    expect(answersFooterText(0)).toBe('All required questions answered');
    expect(answersSavedText(1)).toBe('Saved. Answer the remaining required questions to start applying.');
    expect(answersSavedText(0)).toBe('Answers saved — you can now start applying.');
  });

  it('reads a missing answer member as all unanswered', () => {
    expect(Object.values(readAnswers({}))).toEqual(Array(10).fill(null));
  });
});

describe('preferences', () => {
  it.each<[unknown, boolean]>([
    [true, true],
    [1, true],
    ['1', true],
    [false, false],
    [0, false],
    ['true', false],
    [undefined, true],
  ])("a stored driver's licence of %j reads as %s", (stored, yes) => {
    const answer = stored === undefined ? { preferences: {} } : { preferences: { drivers_license: stored } };
    expect(readPreferences(answer).drivers_license).toBe(yes);
  });

  it('keeps a stored choice outside the list and fills the rest with defaults', () => {
    const prefs = readPreferences({ preferences: { start_date: '6 weeks' } });
    expect(prefs.start_date).toBe('6 weeks');
    expect(prefs.employment_type).toBe('Full-time');
    expect(Object.keys(prefs)).toHaveLength(27);
  });

  it.each<[string, Record<string, string>, number]>([
    ['defaults', {}, 0],
    ['remote', { preferred_work_arrangement: 'Remote' }, 1],
    ['a start date unset', { start_date: '' }, 0],
    ['a start date in two weeks', { start_date: '2 weeks' }, 1],
    ['all six', { preferred_work_arrangement: 'Onsite', start_date: '1 month', veteran_status: 'No', disability_status: 'No', gender_response: 'Female', demographic_response: 'Asian' }, 6],
    ['"I don\'t wish to answer" is set', { disability_status: "I don't wish to answer" }, 1],
  ])('%s: %i set explicitly', (_name, patch, n) => {
    expect(explicitCount({ ...DEFAULT_PREFS, ...patch })).toBe(n);
  });
});
