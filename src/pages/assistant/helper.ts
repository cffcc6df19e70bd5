// The live helper's hand-written pairs: reading the sessions, new pairs, the call
// bodies and the exports.
import { countOf, firstChars } from '../../shared/domain/countText';
import { utcDateStamp } from './format';
import { asObject, scalarText } from '../../shared/domain/json';

export type Difficulty = 'easy' | 'medium' | 'hard';
export const DIFFICULTIES: readonly Difficulty[] = ['easy', 'medium', 'hard'];

export interface HelperPair {
  id: string;
  question: string;
  answer: string;
  category: string;
  difficulty: Difficulty;
  created: string;
  /** The session holding the pair, once the backend has it. */
  sessionId: string | null;
  /** The pair's position in its session, from 0. */
  index: number | null;
  /** The backend holds the pair (it came from the list, or its creation succeeded). */
  saved: boolean;
}

const present = (v: unknown) => (typeof v === 'string' && v !== '') || typeof v === 'number';

export function readDifficulty(v: unknown): Difficulty {
  return v === 'easy' || v === 'medium' || v === 'hard' ? v : 'medium';
}

/** One entry per pair of every session, in order; a pair without its own id is "<session id>-<index>". */
export function flattenSessions(answer: unknown): HelperPair[] {
  const sessions = asObject(answer)?.sessions;
  if (!Array.isArray(sessions)) return [];
  return sessions.flatMap((rawSession) => {
    const session = asObject(rawSession) ?? {};
    const pairs = Array.isArray(session.qa_pairs) ? session.qa_pairs : [];
    const sessionId = scalarText(session.id);
    return pairs.map((rawPair, index): HelperPair => {
      const pair = asObject(rawPair) ?? {};
      return {
        id: present(pair.id) ? scalarText(pair.id) : `${sessionId}-${index}`,
        question: scalarText(pair.question),
        answer: scalarText(pair.answer),
        category: scalarText(pair.category),
        difficulty: readDifficulty(pair.difficulty),
        created: scalarText(session.created_at),
        sessionId: sessionId === '' ? null : sessionId,
        index,
        saved: true,
      };
    });
  });
}

/** A pair added on the page and not saved yet; its id is "tmp-" and the time, unique among `taken`. */
export function newPair(now: Date, taken: ReadonlySet<string>): HelperPair {
  let ms = now.getTime();
  while (taken.has(`tmp-${ms}`)) ms++;
  return {
    id: `tmp-${ms}`,
    question: '',
    answer: '',
    category: 'General',
    difficulty: 'medium',
    created: utcDateStamp(now),
    sessionId: null,
    index: null,
    saved: false,
  };
}

/** The page's form: the pairs by id, the saved ones and those added here. */
export type Pairs = Record<string, HelperPair>;

export const pairsById = (pairs: readonly HelperPair[]): Pairs => Object.fromEntries(pairs.map((p) => [p.id, p]));

/** The form's pairs, stored ones in the list's order (none while the list is unread), then those added here. */
export function pairsInOrder(listed: readonly { id: string }[] | undefined, pairs: Readonly<Pairs>): HelperPair[] {
  if (!listed) return Object.values(pairs);
  const saved = listed.filter((p) => p.id in pairs).map((p) => pairs[p.id]);
  const ids = new Set(listed.map((p) => p.id));
  return [...saved, ...Object.values(pairs).filter((p) => !ids.has(p.id))];
}

export const withoutPair = (pairs: Readonly<Pairs>, id: string): Pairs =>
  Object.fromEntries(Object.entries(pairs).filter(([k]) => k !== id));

/** The pairs as unsaved work counts them: a new pair with nothing typed is none. */
export const withoutBlankNew = (pairs: Pairs): Pairs =>
  Object.fromEntries(Object.entries(pairs).filter(([, p]) => p.saved || !isBlankPair(p)));

export const isBlankPair = (p: HelperPair) => p.question.trim() === '' && p.answer.trim() === '';

/** A new session's name: the question's first 60 characters, or "Untitled QA". */
export function sessionName(question: string): string {
  if (question.trim() === '') return 'Untitled QA';
  const { text, cut } = firstChars(question, 60);
  return cut ? `${text}…` : text;
}

/** How a removal names the pair: its question's first 40 characters in quotes, or "this answer". */
export function pairLabel(question: string): string {
  if (question.trim() === '') return 'this answer';
  const { text, cut } = firstChars(question, 40);
  return `"${text}${cut ? '…' : ''}"`;
}

export function createBody(p: HelperPair) {
  return {
    session_name: sessionName(p.question),
    raw_input: '',
    qa_pairs: [{ question: p.question, answer: p.answer, category: p.category, difficulty: p.difficulty }],
  };
}

export function updateBody(p: HelperPair) {
  return {
    question: p.question,
    answer: p.answer,
    category: p.category,
    difficulty: p.difficulty,
    created: p.created,
    ...(p.sessionId !== null ? { session_id: p.sessionId } : {}),
    ...(p.index !== null ? { question_idx: p.index } : {}),
  };
}

/** The new pair's id in a creation answer: `id`, the `qa_pair`'s, the session's first pair's, or `data`'s. */
export function createdId(answer: unknown): string | null {
  const a = asObject(answer) ?? {};
  const sessionPairs = asObject(a.session)?.qa_pairs;
  const firstOfSession = asObject(Array.isArray(sessionPairs) ? sessionPairs[0] : null) ?? {};
  for (const candidate of [a.id, asObject(a.qa_pair)?.id, firstOfSession.id, asObject(a.data)?.id]) {
    if (present(candidate)) return scalarText(candidate);
  }
  return null;
}

export function helperCounts(pairs: readonly HelperPair[]): string {
  const easy = pairs.filter((p) => p.difficulty === 'easy').length;
  const hard = pairs.filter((p) => p.difficulty === 'hard').length;
  return `${countOf(pairs.length, 'pair')} • ${easy} easy • ${hard} hard`;
}

// ------------------------------------------------------------------ exports

export type ExportKind = 'csv' | 'json' | 'txt';

const csvField = (v: string) => `"${v.replace(/"/g, '""')}"`;

export function toCsv(pairs: readonly HelperPair[]): string {
  const lines = ['Question,Answer,Category,Difficulty'];
  for (const p of pairs) lines.push([p.question, p.answer, p.category, p.difficulty].map(csvField).join(','));
  return lines.join('\n');
}

export function toJson(pairs: readonly HelperPair[]): string {
  return JSON.stringify(
    pairs.map((p) => ({ question: p.question, answer: p.answer, category: p.category, difficulty: p.difficulty })),
    null,
    2,
  );
}

export function toTxt(pairs: readonly HelperPair[]): string {
  const lines: string[] = [];
  pairs.forEach((p, i) => {
    lines.push(`Q${i + 1}: ${p.question}`, `A${i + 1}: ${p.answer}`);
    if (p.category !== '') lines.push(`Category: ${p.category}`);
    lines.push(`Difficulty: ${p.difficulty}`, '');
  });
  return lines.join('\n');
}

export function toClipboardText(pairs: readonly HelperPair[]): string {
  return pairs.map((p, i) => `Q${i + 1}: ${p.question}\nA${i + 1}: ${p.answer}`).join('\n\n');
}

export const EXPORTS: Readonly<Record<ExportKind, { type: string; label: string; build: (pairs: readonly HelperPair[]) => string }>> = {
  csv: { type: 'text/csv', label: 'CSV', build: toCsv },
  json: { type: 'application/json', label: 'JSON', build: toJson },
  txt: { type: 'text/plain', label: 'TXT', build: toTxt },
};

export const helperExportName = (date: string, kind: ExportKind) => `live-helper-${date}.${kind}`;

export const exportedText = (n: number, kind: ExportKind) => `Exported ${countOf(n, 'answer')} as ${EXPORTS[kind].label}.`;

export const copiedText = (n: number) => `Copied ${countOf(n, 'pair')} to clipboard.`;
