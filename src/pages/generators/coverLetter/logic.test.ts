import { describe, expect, it } from 'vitest';
import { canGenerate, cellText, entryHeading, generatedMessage, readGeneration, readHistoryEntry, readHistoryList } from './logic';

describe('the generate button', () => {
  const full = { companyName: 'Acme', jobTitle: 'Engineer', jobDescription: 'Build things' };
  it.each([
    ['every input filled', full, false, true],
    ['a generation running', full, true, false],
    ['a description of only blanks', { ...full, jobDescription: ' \n\t ' }, false, false],
    ['no company', { ...full, companyName: '' }, false, false],
    ['a title of blanks', { ...full, jobTitle: '   ' }, false, false],
  ])('with %s: %s', (_label, inputs, running, enabled) => {
    expect(canGenerate(inputs, running)).toBe(enabled);
  });
});

describe('reading a generation', () => {
  it.each([
    [{ success: true, cover_letter: 'Dear team', history_id: 9, history_saved: true }, { coverLetter: 'Dear team', historyId: 9, historySaved: true }, 'Cover letter generated and saved to history'],
    [{ success: true }, { coverLetter: '', historyId: null, historySaved: false }, 'Cover letter generated'],
    [{ success: true, cover_letter: 'x', history_saved: 'yes' }, { coverLetter: 'x', historyId: null, historySaved: false }, 'Cover letter generated'],
  ])('%j', (answer, result, message) => {
    expect(readGeneration(answer)).toEqual(result);
    expect(generatedMessage(readGeneration(answer))).toBe(message);
  });

  it.each([
    [{ success: false, error: 'Model quota exhausted' }, 'Model quota exhausted'],
    [{ success: false }, 'Failed to generate cover letter'],
    [{ cover_letter: 'no success flag' }, 'Failed to generate cover letter'],
    [null, 'Failed to generate cover letter'],
  ])('fails on %j', (answer, message) => {
    expect(() => readGeneration(answer)).toThrow(message);
  });
});

describe('cover-letter history', () => {
  it('maps list entries, with defaults for missing fields and without entries that have no id', () => {
    expect(
      readHistoryList({
        history: [
          { id: 3, company_name: 'Acme', job_title: 'SRE', preview: 'Dear', word_count: 250, created_at: '2026-05-01T10:00:00Z' },
          { id: 'a7' },
          { company_name: 'No id' },
        ],
      }),
    ).toEqual([
      { id: 3, companyName: 'Acme', jobTitle: 'SRE', preview: 'Dear', wordCount: 250, createdAt: '2026-05-01T10:00:00Z' },
      { id: 'a7', companyName: '', jobTitle: '', preview: '', wordCount: 0, createdAt: null },
    ]);
    expect(readHistoryList({})).toEqual([]);
  });

  it.each([
    [{ entry: null }, null],
    [{}, null],
    [
      { entry: { id: 4, company_name: 'Acme', cover_letter_text: 'Hi', job_description: 'JD' } },
      { id: 4, companyName: 'Acme', jobTitle: '', jobDescription: 'JD', coverLetterText: 'Hi', createdAt: null },
    ],
  ])('reads the full entry of %j', (answer, entry) => {
    expect(readHistoryEntry(answer)).toEqual(entry);
  });

  it.each([
    ['Acme', 'Engineer', 'Acme · Engineer'],
    ['Acme', '', 'Acme'],
    ['Acme', '  ', 'Acme'],
  ])('heads an entry of %s and %s with %s', (company, title, heading) => {
    expect(entryHeading(company, title)).toBe(heading);
  });

  it.each([['', '—'], [' ', '—'], ['Acme', 'Acme']])('shows the cell %j as %j', (value, shown) => {
    expect(cellText(value)).toBe(shown);
  });
});
