// Cover letters: the generate gate, answers read into records, and the texts built from them.
import { hasText, requireSuccess } from '../common/format';
import { countOf } from '../../../shared/domain/countText';
import { asObject, text, textOrNull } from '../../../shared/domain/json';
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
    coverLetter: text(a.cover_letter),
    historyId: idOf(a.history_id),
    historySaved: a.history_saved === true,
  };
}

export const generatedMessage = (r: GenerationResult): string =>
  r.historySaved ? 'Cover letter generated and saved to history' : 'Cover letter generated';

export function readHistoryList(answer: unknown): LetterHistoryEntry[] {
  return readHistoryRows(answer, (e, id) => ({
    id,
    companyName: text(e.company_name),
    jobTitle: text(e.job_title),
    preview: text(e.preview),
    wordCount: typeof e.word_count === 'number' && Number.isFinite(e.word_count) ? e.word_count : 0,
    createdAt: textOrNull(e.created_at),
  }));
}

export function readHistoryEntry(answer: unknown): LetterHistoryDetail | null {
  const raw = asObject(answer)?.entry;
  if (!raw || typeof raw !== 'object') return null;
  const e = asObject(raw) ?? {};
  const id = idOf(e.id);
  if (id === null) return null;
  return {
    id,
    companyName: text(e.company_name),
    jobTitle: text(e.job_title),
    jobDescription: text(e.job_description),
    coverLetterText: text(e.cover_letter_text),
    createdAt: textOrNull(e.created_at),
  };
}

export const letterCountLabel = (n: number): string => countOf(n, 'cover letter');

/** A table cell: the text, or "—" when empty. */
export const cellText = (s: string): string => (hasText(s) ? s : '—');

/** "<company> · <title>", without the dot part when there is no title. */
export function entryHeading(company: string, title: string): string {
  return hasText(title) ? `${company} · ${title}` : company;
}
