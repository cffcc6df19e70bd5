// Recruiter e-mail replies: answers read into records, and the texts built from them.
import { formatDateTime, requireSuccess } from '../common/format';
import { countOf } from '../../../shared/domain/countText';
import { asObject, num, text, textOrNull } from '../../../shared/domain/json';
import { readHistoryRows } from '../common/historyAnswer';

export type UrgencyTone = 'clay' | 'amber' | 'sage';

export interface AnalysisView {
  /** The e-mail type in capitals, or null. */
  type: string | null;
  urgency: { label: string; tone: UrgencyTone } | null;
  /** "tone: <sentiment>", or null. */
  tone: string | null;
  questions: string[];
}

export interface ReplyHistoryEntry {
  id: string | number;
  subject: string;
  originalEmail: string;
  aiGeneratedResponse: string;
  tone: string | null;
  wasSent: boolean;
  createdAt: string | null;
  sentAt: string | null;
}

export interface ResponderStats {
  totalReceived: number;
  totalResponded: number;
  receivedToday: number;
}

export function readReply(answer: unknown): string {
  return text(requireSuccess(answer, 'Failed to generate response').ai_generated_response);
}

const urgencyTone = (urgency: string): UrgencyTone =>
  urgency === 'high' ? 'clay' : urgency === 'medium' ? 'amber' : 'sage';

/** The analysis panel's parts, each only when the answer gives it. */
export function readAnalysis(answer: unknown): AnalysisView {
  const a = asObject(requireSuccess(answer, 'Failed to analyze').analysis) ?? {};
  const type = text(a.email_type).trim();
  const urgency = text(a.urgency).trim();
  const sentiment = text(a.sentiment).trim();
  const questions = Array.isArray(a.questions)
    ? a.questions.filter((q): q is string => typeof q === 'string' && q.trim() !== '')
    : [];
  return {
    type: type ? type.toUpperCase() : null,
    urgency: urgency ? { label: `${urgency} priority`, tone: urgencyTone(urgency.toLowerCase()) } : null,
    tone: sentiment ? `tone: ${sentiment}` : null,
    questions,
  };
}

export function readReplyHistory(answer: unknown): ReplyHistoryEntry[] {
  return readHistoryRows(answer, (e, id) => ({
    id,
    subject: text(e.subject),
    originalEmail: text(e.original_email),
    aiGeneratedResponse: text(e.ai_generated_response),
    tone: textOrNull(e.tone),
    wasSent: e.was_sent === true || e.was_sent === 1,
    createdAt: textOrNull(e.created_at) ?? textOrNull(e.received_at),
    sentAt: textOrNull(e.sent_at),
  }));
}

export function readStats(answer: unknown): ResponderStats {
  const s = asObject(asObject(answer)?.stats) ?? {};
  return {
    totalReceived: num(s.total_received),
    totalResponded: num(s.total_responded),
    receivedToday: num(s.received_today),
  };
}

/** The tiles show once any e-mail was received, in total or today. */
export const showStats = (s: ResponderStats | undefined): boolean =>
  !!s && (s.totalReceived > 0 || s.receivedToday > 0);

export const SUBJECT_LIMIT = 80;

/** The first line of the received e-mail, cut to 80 characters; "(no subject)" for an empty e-mail. */
export function subjectLine(originalEmail: string): string {
  const first = originalEmail.split(/\r?\n/).find((l) => l.trim() !== '')?.trim() ?? '';
  if (!first) return '(no subject)';
  const chars = Array.from(first);
  return chars.length > SUBJECT_LIMIT ? `${chars.slice(0, SUBJECT_LIMIT).join('')}…` : first;
}

/** The date, then " • <tone>" and " • sent" when they apply. */
export function entryMetaLine(e: ReplyHistoryEntry, hour12: boolean): string {
  return [formatDateTime(e.createdAt, hour12), e.tone ?? '', e.wasSent ? 'sent' : ''].filter(Boolean).join(' • ');
}

export const entryCountLabel = (n: number): string => countOf(n, 'entry', 'entries');
