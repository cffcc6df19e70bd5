import { describe, expect, it } from 'vitest';
import { bulkPanelText, bulkResultText, chipYears, displayCategory, groupSkills, mergeSkills, newSkillError, parseYears, readSkill, yearsSavedText, type Skill } from './skills';

const skill = (id: number, name: string, category = 'Technical', years: number | null = null): Skill => ({ id, name, category, level: '', years });

describe('skills', () => {
  it.each([
    ['ai_ml', 'Technical'],
    [' Cloud ', 'Technical'],
    ['programming_language', 'Languages'],
    ['TOOL', 'Tools'],
    ['soft skills', 'Soft Skills'],
    ['soft_skill', 'Soft Skills'],
    ['cooking', 'Other'],
    [undefined, 'Other'],
    ['constructor', 'Other'],
  ])('stored category %j is shown as %s', (stored, shown) => {
    expect(displayCategory(stored)).toBe(shown);
  });

  it('reads a stored skill with its years', () => {
    expect(readSkill({ id: 3, name: 'Go', skill_category: 'tool', years_experience: '4', proficiency_level: 'expert' })).toEqual({
      id: 3,
      name: 'Go',
      category: 'Tools',
      level: 'expert',
      years: 4,
    });
    expect(readSkill({ id: 4, skill_name: 'Rust', years_experience: '' })?.years).toBeNull();
    expect(readSkill({ name: 'no id' })).toBeNull();
  });

  it('lists unconfirmed adds after the stored skills unless the store lists them by name', () => {
    const stored = [skill(1, 'Python')];
    const local = [skill(-1, 'python'), skill(-2, 'Go')];
    expect(mergeSkills(stored, local).map((s) => s.name)).toEqual(['Python', 'Go']);
  });

  it.each([
    ['   ', 'Skill name cannot be empty.'],
    ['PYTHON', '"PYTHON" is already in your skills.'],
    [' Go ', null],
  ])('adding %j: %s', (name, error) => {
    expect(newSkillError(name, [skill(1, 'Python')])).toBe(error);
  });

  it.each<[string, number | null | 'refused']>([
    ['', null],
    ['  ', null],
    ['07', 7],
    ['0', 0],
    ['60', 60],
    ['61', 'refused'],
    ['1.5', 'refused'],
    ['100', 'refused'],
    ['-1', 'refused'],
    ['3y', 'refused'],
  ])('years %j: %s', (typed, expected) => {
    const r = parseYears(typed);
    expect(r.ok ? r.value : 'refused').toBe(expected);
  });

  it('groups chips in display order and shows their years', () => {
    const list = [skill(1, 'Docker', 'Tools'), skill(2, 'Python', 'Technical', 8), skill(-1, 'Go', 'Technical')];
    expect(groupSkills(list).map((g) => [g.category, g.skills.map((s) => s.name)])).toEqual([
      ['Technical', ['Python', 'Go']],
      ['Tools', ['Docker']],
    ]);
    expect(list.map(chipYears)).toEqual(['+ yrs', '8y', '']);
  });

  it.each([
    [yearsSavedText('Go', null), 'Cleared the years on "Go"'],
    [yearsSavedText('Go', 1), '"Go": 1 year'],
    [yearsSavedText('Go', 7), '"Go": 7 years'],
    [bulkPanelText(1), '1 skill has no years, so the AI guesses them. Set them all at once, then fix any that differ.'],
    [bulkPanelText(3), '3 skills have no years, so the AI guesses them. Set them all at once, then fix any that differ.'],
    [bulkResultText(3, 3, 5).text, 'Set 3 skills to 5 years'],
    [bulkResultText(2, 3, 5).text, 'Set 2 of 3 skills; 1 failed'],
  ])('%s', (text, expected) => {
    expect(text).toBe(expected);
  });
});
