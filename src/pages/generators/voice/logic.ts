// Writing voice: tone presets, writing samples, their word counts and validation.
import { asObject, text } from '../../../shared/domain/json';

export type TonePreset = 'default' | 'formal' | 'warm' | 'direct' | 'quirky';

export const TONE_PRESETS: ReadonlyArray<{ value: TonePreset; label: string; description: string }> = [
  { value: 'default', label: 'Default', description: 'Natural, conversational professional tone (current behaviour).' },
  { value: 'formal', label: 'Formal', description: 'Senior professional at a regulated firm. No contractions or slang.' },
  { value: 'warm', label: 'Warm', description: 'Conversational and personal, like coffee with someone you respect.' },
  { value: 'direct', label: 'Direct', description: 'Punchy. Leads with the strongest match. No hedging.' },
  { value: 'quirky', label: 'Quirky', description: 'A little playful, earned humor. Reacts to a real detail about the company.' },
];

/** The tone an answer names, "default" when it names none. */
export function readTone(answer: unknown): string {
  const tone = asObject(answer)?.tone;
  return typeof tone === 'string' && tone !== '' ? tone : 'default';
}

export const toneLabel = (tone: string): string => TONE_PRESETS.find((p) => p.value === tone)?.label ?? tone;

export const toneSavedMessage = (tone: string): string => `Tone set to ${toneLabel(tone)}.`;

export const MIN_FIELDS = 3;
export const MAX_SAMPLES = 5;
export const MIN_WORDS = 50;
export const MAX_WORDS = 500;
export const MAX_TOTAL_WORDS = 1500;

/** Runs of characters between runs of white space in the trimmed text. */
export function countWords(text: string): number {
  const t = text.trim();
  return t === '' ? 0 : t.split(/\s+/).length;
}

/**
 * Sample texts from an answer's `samples`: a list of texts or of objects with
 * `text`. Null when the answer carries no list.
 */
export function readSamples(answer: unknown): string[] | null {
  const list = asObject(answer)?.samples;
  if (!Array.isArray(list)) return null;
  return list.map((s) => (typeof s === 'string' ? s : text(asObject(s)?.text)));
}

/** The fields for the stored samples: every one of them, padded with empty fields to three. */
export function fieldsFromSamples(samples: readonly string[]): string[] {
  const fields = [...samples];
  while (fields.length < MIN_FIELDS) fields.push('');
  return fields;
}

export const canAddSample = (fields: readonly string[]): boolean => fields.length < MAX_SAMPLES;

/** Every validation message, in the order they are checked; the first is shown. */
export function validateSamples(fields: readonly string[]): string[] {
  if (fields.every((f) => f.trim() === '')) return ['Add at least one sample before saving.'];
  const messages: string[] = [];
  let total = 0;
  fields.forEach((f, i) => {
    const n = countWords(f);
    total += n;
    if (n === 0) return;
    if (n < MIN_WORDS) messages.push(`Sample ${i + 1} has ${n} words — needs at least ${MIN_WORDS}.`);
    else if (n > MAX_WORDS) messages.push(`Sample ${i + 1} has ${n} words — limit is ${MAX_WORDS}.`);
  });
  if (total > MAX_TOTAL_WORDS) messages.push(`All samples together total ${total} words — limit is ${MAX_TOTAL_WORDS}.`);
  return messages;
}

export const totalWords = (fields: readonly string[]): number => fields.reduce((n, f) => n + countWords(f), 0);

/** What is sent: the trimmed texts of the fields that hold text, in field order. */
export const samplesToSend = (fields: readonly string[]): string[] =>
  fields.map((f) => f.trim()).filter((f) => f !== '');

/** The samples form: each field's text by its place, from "0". */
export type SampleFields = Record<string, string>;

/** The fields for the stored samples (see fieldsFromSamples), by place. */
export const sampleFields = (samples: readonly string[]): SampleFields =>
  Object.fromEntries(fieldsFromSamples(samples).map((text, i) => [String(i), text]));

/** The fields' texts in order: places are whole numbers, which a record keeps in order. */
export const sampleTexts = (fields: SampleFields): string[] => Object.values(fields);

/** The fields as a save compares them: trimmed, an empty one as none. */
export const samplesNormal = (fields: SampleFields): SampleFields =>
  Object.fromEntries(Object.entries(fields).flatMap(([at, text]) => (text.trim() === '' ? [] : [[at, text.trim()]])));

export type CounterTone = 'muted' | 'danger' | 'normal';

export function counterTone(words: number): CounterTone {
  if (words === 0) return 'muted';
  return words < MIN_WORDS || words > MAX_WORDS ? 'danger' : 'normal';
}

export const SAMPLE_HINTS = ["— paste a paragraph you've written", '— another one', '— one more'];
export const sampleHint = (i: number): string => SAMPLE_HINTS[i] ?? '— optional';

export function samplePlaceholder(i: number): string {
  const which = i === 0 ? 'first' : i === 1 ? 'second' : 'next';
  return `Paste your ${which} writing sample here. Aim for 100–250 words.`;
}

/** Why the preview cannot run, or null when it can. */
export function previewBlocker(fields: readonly string[]): string | null {
  if (samplesToSend(fields).length === 0) return 'Add at least one sample before testing the voice.';
  return validateSamples(fields)[0] ?? null;
}
