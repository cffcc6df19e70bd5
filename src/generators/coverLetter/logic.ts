// Cover letters: the generate gate, answers read into records, and the texts built from them.
import { asObject, hasText, plural, requireSuccess, textOf, textOrNull } from '../common/format';
import { idOf, readHistoryRows } from '../common/historyAnswer';

export interface LetterInputs {
  companyName: string;
  jobTitle: string;
  jobDescription: string;
}

export interface GenerationResult {
  coverLetter: string;
  historyId: string | number | null;
  historySaved: boolean;
}

export interface LetterHistoryEntry {
  id: string | number;
  companyName: string;
  jobTitle: string;
  preview: string;
  wordCount: number;
  createdAt: string | null;
}

export interface LetterHistoryDetail {
  id: string | number;
  companyName: string;
  jobTitle: string;
  jobDescription: string;
  coverLetterText: string;
  createdAt: string | null;
}

export const EMPTY_INPUTS: LetterInputs = { companyName: '', jobTitle: '', jobDescription: '' };

/** "Generate cover letter" is offered when every input holds text and nothing runs. */
export function canGenerate(inputs: LetterInputs, running: boolean): boolean {
  return !running && hasText(inputs.companyName) && hasText(inputs.jobTitle) && hasText(inputs.jobDescription);
}

export function readGeneration(answer: unknown): GenerationResult {
  const a = requireSuccess(answer, 'Failed to generate cover letter');
  return {
    coverLetter: textOf(a.cover_letter),
    historyId: idOf(a.history_id),
    historySaved: a.history_saved === true,
  };
}

export const generatedMessage = (r: GenerationResult): string =>
  r.historySaved ? 'Cover letter generated and saved to history' : 'Cover letter generated';

export function readHistoryList(answer: unknown): LetterHistoryEntry[] {
  return readHistoryRows(answer, (e, id) => ({
    id,
    companyName: textOf(e.company_name),
    jobTitle: textOf(e.job_title),
    preview: textOf(e.preview),
    wordCount: typeof e.word_count === 'number' && Number.isFinite(e.word_count) ? e.word_count : 0,
    createdAt: textOrNull(e.created_at),
  }));
}

export function readHistoryEntry(answer: unknown): LetterHistoryDetail | null {
  const raw = asObject(answer).entry;
  if (!raw || typeof raw !== 'object') return null;
  const e = asObject(raw);
  const id = idOf(e.id);
  if (id === null) return null;
  return {
    id,
    companyName: textOf(e.company_name),
    jobTitle: textOf(e.job_title),
    jobDescription: textOf(e.job_description),
    coverLetterText: textOf(e.cover_letter_text),
    createdAt: textOrNull(e.created_at),
  };
}

export const letterCountLabel = (n: number): string => plural(n, 'cover letter');

/** A table cell: the text, or "—" when empty. */
export const cellText = (s: string): string => (hasText(s) ? s : '—');

/** "<company> · <title>", without the dot part when there is no title. */
export function entryHeading(company: string, title: string): string {
  return hasText(title) ? `${company} · ${title}` : company;
}
