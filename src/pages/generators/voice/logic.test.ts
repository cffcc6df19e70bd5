import { describe, expect, it } from 'vitest';
import { changedFields, rebase } from '../../../shared/components/draft';
import {
  canAddSample,
  countWords,
  counterTone,
  fieldsFromSamples,
  previewBlocker,
  readSamples,
  readTone,
  sampleFields,
  samplesNormal,
  sampleTexts,
  samplesToSend,
  toneSavedMessage,
  validateSamples,
} from './logic';

const words = (n: number) => Array.from({ length: n }, (_, i) => `w${i}`).join(' ');

describe('word counter', () => {
  it.each([
    ['', 0],
    ['   \n\t ', 0],
    ['one', 1],
    ['  two   words  ', 2],
    ['line\nbreaks\tand\u00a0tabs', 4],
    ["it's well-known", 2],
  ])('%j has %i words', (text, n) => {
    expect(countWords(text)).toBe(n);
  });

  it.each([
    [0, 'muted'],
    [1, 'danger'],
    [49, 'danger'],
    [50, 'normal'],
    [500, 'normal'],
    [501, 'danger'],
  ] as const)('%i words are shown %s', (n, tone) => {
    expect(counterTone(n)).toBe(tone);
  });
});

describe('sample validation', () => {
  it.each([
    ['no field holds text', ['', ' ', ''], ['Add at least one sample before saving.']],
    ['one sample of 49 words', [words(49), '', ''], ['Sample 1 has 49 words — needs at least 50.']],
    ['one sample of 50 words', [words(50), '', ''], []],
    ['one sample of 501 words', [words(501), '', ''], ['Sample 1 has 501 words — limit is 500.']],
    ['three samples of 500 words', [words(500), words(500), words(500)], []],
    [
      'a fourth sample past 1,500 words in all',
      [words(500), words(500), words(500), words(50)],
      ['All samples together total 1550 words — limit is 1500.'],
    ],
    [
      'blank fields between filled ones keep the field numbers',
      ['', words(60), '', words(10)],
      ['Sample 4 has 10 words — needs at least 50.'],
    ],
    [
      'several faults, in order',
      [words(3), words(600), words(500), words(500)],
      ['Sample 1 has 3 words — needs at least 50.', 'Sample 2 has 600 words — limit is 500.', 'All samples together total 1603 words — limit is 1500.'],
    ],
  ])('%s', (_label, fields, messages) => {
    expect(validateSamples(fields)).toEqual(messages);
  });

  it('sends the trimmed texts of the filled fields in field order', () => {
    expect(samplesToSend(['', '  second  ', ' ', 'fourth\n'])).toEqual(['second', 'fourth']);
  });

  it.each([
    [['', ''], 'Add at least one sample before testing the voice.'],
    [[words(10)], 'Sample 1 has 10 words — needs at least 50.'],
    [[words(80)], null],
  ])('the preview of %#', (fields, blocker) => {
    expect(previewBlocker(fields)).toBe(blocker);
  });
});

describe('stored samples', () => {
  it.each([
    ['texts', { samples: ['a', 'b'] }, ['a', 'b']],
    ['objects with text', { samples: [{ text: 'a' }, { text: 'b' }] }, ['a', 'b']],
    ['a mix, an object without text counting as empty', { samples: ['a', { text: 'b' }, {}] }, ['a', 'b', '']],
    ['no list', { ok: true }, null],
    ['nothing', undefined, null],
  ])('reads an answer of %s', (_label, answer, samples) => {
    expect(readSamples(answer)).toEqual(samples);
  });

  it.each([
    [[], ['', '', '']],
    [['a', 'b'], ['a', 'b', '']],
    [['1', '2', '3', '4', '5', '6', '7'], ['1', '2', '3', '4', '5', '6', '7']],
  ])('shows %j as the fields %j', (samples, fields) => {
    expect(fieldsFromSamples(samples)).toEqual(fields);
  });

  it.each([
    [3, true],
    [4, true],
    [5, false],
    [7, false],
  ])('with %i fields another can be added: %s', (n, yes) => {
    expect(canAddSample(Array(n).fill(''))).toBe(yes);
  });
});

describe('tone presets', () => {
  it.each([
    [{ tone: 'warm' }, 'warm', 'Tone set to Warm.'],
    [{ tone: 'quirky' }, 'quirky', 'Tone set to Quirky.'],
    [{}, 'default', 'Tone set to Default.'],
    [{ tone: '' }, 'default', 'Tone set to Default.'],
    [{ tone: 'pirate' }, 'pirate', 'Tone set to pirate.'],
  ])('an answer of %j sets %s', (answer, tone, message) => {
    expect(readTone(answer)).toBe(tone);
    expect(toneSavedMessage(readTone(answer))).toBe(message);
  });
});

describe('unsaved samples', () => {
  it.each<[string, string[], string[], boolean]>([
    ['the stored texts, padded with empty fields', ['one', 'two', ''], ['one', 'two'], false],
    ['blanks around a text and an empty field added', [' one ', 'two', '', ''], ['one', 'two'], false],
    ['a stored text with blanks around it', ['one', 'two', ''], ['one ', 'two'], false],
    ['a text changed', ['one', 'twice', ''], ['one', 'two'], true],
    ['a text added in the third field', ['one', 'two', 'three'], ['one', 'two'], true],
    ['a text emptied', ['one', '', ''], ['one', 'two'], true],
    ['two texts swapped', ['two', 'one', ''], ['one', 'two'], true],
  ])('%s: %s', (_case, fields, stored, edited) => {
    const typed = Object.fromEntries(fields.map((text, i) => [String(i), text]));
    expect(changedFields(sampleFields(stored), typed, samplesNormal).length > 0).toBe(edited);
  });

  it('a newer read takes every place the user left and keeps the typed ones and a field added', () => {
    const base = sampleFields(['one', 'two']);
    const typed = { ...base, 1: 'mine', 3: '' };
    expect(sampleTexts(rebase(base, typed, sampleFields(['uno', 'dos', 'tres'])))).toEqual(['uno', 'mine', 'tres', '']);
  });
});
