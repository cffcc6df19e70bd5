// The printed cover letter: its title, header and paragraphs, built into a
// document of our own with DOM calls (text is never parsed as markup).
import { entryHeading } from './logic';

export interface PrintLetter {
  company: string;
  title: string;
  text: string;
}

/** The header line: the company (or "Cover Letter") and " · <title>" when given. */
export const printHeading = (company: string, title: string): string =>
  entryHeading(company.trim() || 'Cover Letter', title.trim());

export const printDocumentTitle = (company: string, title: string): string =>
  `Cover letter — ${printHeading(company, title)}`;

/** Paragraphs split at runs of two or more line breaks, each as its lines. */
export function letterParagraphs(text: string): string[][] {
  return text
    .replace(/\r\n?/g, '\n')
    .split(/\n{2,}/)
    .filter((p) => p.trim() !== '')
    .map((p) => p.split('\n'));
}

/** Today's date in the locale's long form (month name, day, year). */
export const longDate = (d: Date): string =>
  d.toLocaleDateString(undefined, { year: 'numeric', month: 'long', day: 'numeric' });

function el<K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, className: string, text?: string) {
  const node = doc.createElement(tag);
  node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

/** Fills the print document's body with the letter; replaces what was there. */
export function fillPrintDocument(doc: Document, letter: PrintLetter, today: Date): void {
  doc.title = printDocumentTitle(letter.company, letter.title);
  const page = el(doc, 'main', 'letter');
  const header = el(doc, 'header', 'letter-header');
  header.append(
    el(doc, 'h1', 'letter-heading', printHeading(letter.company, letter.title)),
    el(doc, 'p', 'letter-date', longDate(today)),
  );
  page.append(header, el(doc, 'hr', 'letter-rule'));
  for (const lines of letterParagraphs(letter.text)) {
    const p = el(doc, 'p', 'letter-paragraph');
    lines.forEach((line, i) => {
      if (i > 0) p.append(doc.createElement('br'));
      p.append(doc.createTextNode(line));
    });
    page.append(p);
  }
  doc.body.replaceChildren(page);
}
