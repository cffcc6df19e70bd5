import { describe, expect, it } from 'vitest';
import { entryMetaLine, readAnalysis, readReply, readReplyHistory, readStats, showStats, subjectLine } from './logic';

describe('e-mail analysis', () => {
  it.each([
    [
      { email_type: 'interview_request', urgency: 'high', sentiment: 'positive', questions: ['When are you free?', ''] },
      { type: 'INTERVIEW_REQUEST', urgency: { label: 'high priority', tone: 'clay' }, tone: 'tone: positive', questions: ['When are you free?'] },
    ],
    [{ urgency: 'medium' }, { type: null, urgency: { label: 'medium priority', tone: 'amber' }, tone: null, questions: [] }],
    [{ urgency: 'low' }, { type: null, urgency: { label: 'low priority', tone: 'sage' }, tone: null, questions: [] }],
    [{ urgency: 'whenever' }, { type: null, urgency: { label: 'whenever priority', tone: 'sage' }, tone: null, questions: [] }],
    [{ urgency: 'High' }, { type: null, urgency: { label: 'High priority', tone: 'clay' }, tone: null, questions: [] }],
    [{}, { type: null, urgency: null, tone: null, questions: [] }],
  ])('shows %j', (analysis, view) => {
    expect(readAnalysis({ success: true, analysis })).toEqual(view);
  });

  it.each([
    [{ success: false, error: 'Model offline' }, 'Model offline'],
    [{ analysis: {} }, 'Failed to analyze'],
  ])('fails on %j', (answer, message) => {
    expect(() => readAnalysis(answer)).toThrow(message);
  });

  it.each([
    [{ success: true, ai_generated_response: 'Thanks!' }, 'Thanks!'],
    [{ success: true }, ''],
  ])('reads the reply of %j', (answer, reply) => {
    expect(readReply(answer)).toBe(reply);
  });

  it('fails a reply that is not a success with its error or the default text', () => {
    expect(() => readReply({ success: false, error: 'quota' })).toThrow('quota');
    expect(() => readReply({ success: false })).toThrow('Failed to generate response');
  });
});

describe('reply history', () => {
  it('maps entries with missing fields and takes the received time when there is no creation time', () => {
    expect(
      readReplyHistory({
        history: [
          { id: 1, original_email: 'Hi', ai_generated_response: 'Hello', tone: 'professional', was_sent: true, created_at: '2026-05-01T10:00:00Z', received_at: '2026-04-30T10:00:00Z', sent_at: '2026-05-01T11:00:00Z' },
          { id: 2, received_at: '2026-04-30T10:00:00Z', was_sent: 1 },
          { id: 3 },
          { original_email: 'no id' },
        ],
      }),
    ).toEqual([
      { id: 1, subject: '', originalEmail: 'Hi', aiGeneratedResponse: 'Hello', tone: 'professional', wasSent: true, createdAt: '2026-05-01T10:00:00Z', sentAt: '2026-05-01T11:00:00Z' },
      { id: 2, subject: '', originalEmail: '', aiGeneratedResponse: '', tone: null, wasSent: true, createdAt: '2026-04-30T10:00:00Z', sentAt: null },
      { id: 3, subject: '', originalEmail: '', aiGeneratedResponse: '', tone: null, wasSent: false, createdAt: null, sentAt: null },
    ]);
  });

  it.each([
    ['a short first line', 'Quick question\nabout the role', 'Quick question'],
    ['a first line of 100 characters', `${'x'.repeat(100)}\nrest`, `${'x'.repeat(80)}…`],
    ['a first line of exactly 80 characters', 'y'.repeat(80), 'y'.repeat(80)],
    ['leading blank lines', '\n  \nHello there', 'Hello there'],
    ['an empty e-mail', '', '(no subject)'],
    ['only blanks', ' \n ', '(no subject)'],
    ['characters outside the basic plane', `${'😀'.repeat(81)}`, `${'😀'.repeat(80)}…`],
  ])('lists an e-mail with %s', (_label, email, subject) => {
    expect(subjectLine(email)).toBe(subject);
  });

  const at = '2026-05-01T10:05:00Z';
  const base = { id: 1, subject: '', originalEmail: '', aiGeneratedResponse: '', sentAt: null };
  it.each([
    [{ ...base, tone: 'professional', wasSent: true, createdAt: at }, true, (d: string) => `${d} • professional • sent`],
    [{ ...base, tone: null, wasSent: false, createdAt: at }, false, (d: string) => d],
    [{ ...base, tone: 'warm', wasSent: false, createdAt: null }, true, () => 'warm'],
  ])('meta line %#', (entry, hour12, expected) => {
    const date = new Date(at).toLocaleString(undefined, { year: 'numeric', month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit', hour12 });
    expect(entryMetaLine(entry, hour12)).toBe(expected(date));
  });
});

describe('responder statistics', () => {
  it.each([
    [{ stats: { total_received: 4, total_responded: 2, received_today: 0 } }, true],
    [{ stats: { total_received: 0, received_today: 1 } }, true],
    [{ stats: { total_responded: 3 } }, false],
    [{}, false],
  ])('%j shows the tiles: %s', (answer, shown) => {
    expect(showStats(readStats(answer))).toBe(shown);
  });
});
