// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { fillPrintDocument, letterParagraphs, printDocumentTitle } from './printView';

describe('the printed letter', () => {
  it.each([
    ['one line break keeps one paragraph', 'Dear team,\nI write', [['Dear team,', 'I write']]],
    ['a blank line starts a new paragraph', 'Dear team,\n\nI write', [['Dear team,'], ['I write']]],
    ['several blank lines count as one break', 'A\n\n\n\nB', [['A'], ['B']]],
    ['Windows line ends', 'A\r\nB\r\n\r\nC', [['A', 'B'], ['C']]],
    ['blank edges are dropped', '\n\nA\n\n', [['A']]],
    ['an empty letter', '', []],
  ])('%s', (_label, text, paragraphs) => {
    expect(letterParagraphs(text)).toEqual(paragraphs);
  });

  it.each([
    ['Acme', 'Engineer', 'Cover letter — Acme · Engineer'],
    ['Acme', '', 'Cover letter — Acme'],
    ['', 'Engineer', 'Cover letter — Cover Letter · Engineer'],
    ['', '', 'Cover letter — Cover Letter'],
    ['Smith & <Sons>', '"Lead"', 'Cover letter — Smith & <Sons> · "Lead"'],
  ])('titles a letter to %j for %j', (company, title, expected) => {
    expect(printDocumentTitle(company, title)).toBe(expected);
  });

  it('shows markup in the company, title and letter literally', () => {
    const doc = document.implementation.createHTMLDocument('');
    const company = `Smith & <b>Sons</b>'s "Co"`;
    fillPrintDocument(doc, { company, title: '<i>Lead</i>', text: 'Hi <script>x()</script>\nthere\n\nBye' }, new Date(2026, 4, 9));
    expect(doc.title).toBe(`Cover letter — ${company} · <i>Lead</i>`);
    expect(doc.querySelector('h1')?.textContent).toBe(`${company} · <i>Lead</i>`);
    expect(doc.querySelectorAll('b, i, script')).toHaveLength(0);
    const paragraphs = [...doc.querySelectorAll('p.letter-paragraph')];
    expect(paragraphs.map((p) => p.textContent)).toEqual(['Hi <script>x()</script>there', 'Bye']);
    expect(paragraphs[0].querySelectorAll('br')).toHaveLength(1);
    expect(doc.querySelector('.letter-date')?.textContent).toBe(
      new Date(2026, 4, 9).toLocaleDateString(undefined, { year: 'numeric', month: 'long', day: 'numeric' }),
    );
  });
});
