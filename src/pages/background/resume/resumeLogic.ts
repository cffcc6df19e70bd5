// Texts of the résumé tab.
import { asObject } from '../../../shared/domain/json';
import { countOf } from '../../../shared/domain/countText';

/** The proposed version name: the file name minus its last extension. */
export function versionNameFromFile(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  return dot > 0 ? fileName.slice(0, dot) : fileName;
}

const uploadDate = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', year: 'numeric' });

/** " · uploaded Dec 20, 2025", or nothing for a missing time. */
export function uploadedText(createdAt: number): string {
  return createdAt > 0 ? ` · uploaded ${uploadDate.format(new Date(createdAt * 1000))}` : '';
}

export const versionCountText = (n: number) => countOf(n, 'saved version');

/** The cover letter's text and whether a PDF is on file. */
export function readCoverLetter(answer: unknown): { text: string; hasPdf: boolean } {
  const c = asObject(asObject(answer)?.cover_letter) ?? {};
  const text = typeof c.template === 'string' ? c.template : typeof c.cover_letter_template === 'string' ? c.cover_letter_template : '';
  const present = (v: unknown) => v !== undefined && v !== null && v !== '';
  return { text, hasPdf: present(c.file_path) || present(c.cover_letter_pdf_path) };
}
