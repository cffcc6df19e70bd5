// Required application questions and application preferences.
import { asObject } from '../../../shared/domain/json';
import { countOf } from '../../../shared/domain/countText';

export interface Question {
  key: string;
  text: string;
  help?: string;
  required: boolean;
}

export const QUESTIONS: readonly Question[] = [
  { key: 'work_authorized', text: 'Are you legally authorized to work in the United States?', required: true },
  {
    key: 'us_citizen',
    text: 'Are you a US citizen?',
    help: 'Optional — some roles (government, defense) ask. Left unanswered, those questions are handled manually.',
    required: false,
  },
  { key: 'requires_sponsorship', text: 'Will you now or in the future require visa sponsorship?', required: true },
  { key: 'age_18_plus', text: 'Are you at least 18 years old?', required: true },
  {
    key: 'criminal_history',
    text: 'Have you ever been convicted of a crime?',
    help: 'Answer truthfully — many states limit when employers may ask, and the law protects you.',
    required: true,
  },
  { key: 'background_check_consent', text: 'Do you consent to a background check if the employer requires one?', required: true },
  { key: 'drug_test_consent', text: 'Do you consent to a drug test if the employer requires one?', required: true },
  {
    key: 'security_clearance',
    text: 'Do you hold, or are you eligible for, a security clearance?',
    help: 'Optional — leave unanswered if it never applies to your roles.',
    required: false,
  },
  {
    key: 'holds_clearance',
    text: 'Do you currently hold an active security clearance?',
    help: 'Optional — some forms ask whether you hold one right now. Leave unanswered if it never applies.',
    required: false,
  },
  {
    key: 'terminated_for_cause',
    text: 'Have you ever been terminated or fired for cause?',
    help: 'Optional — a factual claim, so we never answer it for you. Leave unanswered to handle it manually.',
    required: false,
  },
];

export type Answers = Record<string, boolean | null>;

/** True, 1 and "1" are yes; anything else stored is no. */
export const isYes = (v: unknown) => v === true || v === 1 || v === '1';

/** Stored answers: missing or null is unanswered, otherwise yes or no by `isYes`. */
export function readAnswers(answer: unknown): Answers {
  const stored = asObject(asObject(answer)?.sensitive) ?? {};
  return Object.fromEntries(
    QUESTIONS.map((q) => {
      const v = stored[q.key];
      return [q.key, v === undefined || v === null ? null : isYes(v)];
    }),
  );
}

export const unansweredRequired = (a: Answers) => QUESTIONS.filter((q) => q.required && a[q.key] === null).length;

export const answersFooterText = (n: number) =>
  n === 0 ? 'All required questions answered' : `${countOf(n, 'required question')} still unanswered`;

export const answersSavedText = (n: number) =>
  n === 0 ? 'Answers saved — you can now start applying.' : 'Saved. Answer the remaining required questions to start applying.';

// ------------------------------------------------------------------ preferences

export interface Choice {
  value: string;
  label: string;
}

const plain = (...values: string[]): Choice[] => values.map((value) => ({ value, label: value }));

export type PrefSpec =
  | { key: string; label: string; description?: string; kind: 'yesno'; default: boolean }
  | { key: string; label: string; kind: 'choice'; default: string; choices: readonly Choice[]; keepsStored?: boolean };

export interface PrefSection {
  id: string;
  title: string;
  nav: string;
  subtitle: string;
  prefs: readonly PrefSpec[];
}

const yn = (key: string, label: string, def: boolean, description?: string): PrefSpec => ({
  key,
  label,
  description,
  kind: 'yesno',
  default: def,
});

export const START_DATES: readonly Choice[] = [
  { value: '', label: 'Select availability…' },
  ...plain('Immediately', '1 week'),
  { value: '2 weeks', label: '2 weeks notice' },
  ...plain('1 month', '2 months', '3 months'),
];

export const PREF_SECTIONS: readonly PrefSection[] = [
  {
    id: 'compliance',
    title: 'Pre-employment compliance',
    nav: 'Compliance',
    subtitle: 'Things HR keeps asking. Set these once.',
    prefs: [
      yn('medical_exam', 'Medical / physical exam', true, 'Can you pass a pre-employment medical exam?'),
      yn('reliable_transportation', 'Reliable transportation', true, 'Do you have reliable transportation to work?'),
      yn('drivers_license', "Driver's license", true, "Do you have a valid driver's license?"),
      yn('comfortable_to_work_onsite', 'Comfortable working onsite', true, 'Comfortable being in-office full-time when needed?'),
    ],
  },
  {
    id: 'arrangement',
    title: 'Work arrangement',
    nav: 'Work arrangement',
    subtitle: "What you'll say yes to about how the work happens.",
    prefs: [
      yn('open_to_travel', 'Open to travel', false),
      yn('open_to_overtime', 'Open to overtime', false),
      yn('weekend_evening_avail', 'Weekend / evening availability', false),
      yn('fast_paced_environment', 'Comfortable in fast-paced environments', true),
      yn('is_currently_employed', 'Currently employed', true),
      yn('flexible_on_salary', 'Flexible on salary', true, 'Open to negotiation rather than firm numbers?'),
      { key: 'start_date', label: 'Start date', kind: 'choice', default: 'Immediately', choices: START_DATES, keepsStored: true },
      { key: 'employment_type', label: 'Employment type', kind: 'choice', default: 'Full-time', choices: plain('Full-time', 'Contract', 'Part-time', 'Full-time or Contract') },
      {
        key: 'preferred_work_arrangement',
        label: 'Work arrangement',
        kind: 'choice',
        default: 'No Preference',
        choices: [{ value: 'No Preference', label: 'No preference' }, ...plain('Remote', 'Hybrid', 'Onsite')],
      },
    ],
  },
  {
    id: 'legal',
    title: 'Legal & agreements',
    nav: 'Legal & agreements',
    subtitle: 'Disclosures and standard agreements.',
    prefs: [
      yn('non_compete', 'Non-compete agreement', false, 'Willing to sign a non-compete?'),
      yn('conflicts_of_interest', 'Conflicts of interest', false, 'Anything to disclose?'),
      yn('relatives_at_company', 'Relatives at the company', false, "Anyone you're applying to?"),
      yn('employment_gaps', 'Employment gaps to explain', false),
      yn('has_management_experience', 'Management experience', false),
      yn('accommodations_needed', 'Need accommodations', false, 'For interviews or work?'),
      yn('nda_agreement', 'Willing to sign NDA', true),
      yn('worked_at_company_before', 'Worked at this company before', false),
      yn('messaging_consent', 'Consent to messaging / SMS updates', false),
    ],
  },
  {
    id: 'eeo',
    title: 'EEO defaults',
    nav: 'EEO defaults',
    subtitle: 'Optional. The bot will use these on equal-opportunity questions.',
    prefs: [
      {
        key: 'veteran_status',
        label: 'Veteran status',
        kind: 'choice',
        default: 'Prefer not to answer',
        choices: plain('Prefer not to answer', 'No', 'Yes', 'I am a protected veteran', 'I am not a protected veteran'),
      },
      {
        key: 'disability_status',
        label: 'Disability status',
        kind: 'choice',
        default: 'Prefer not to answer',
        choices: plain('Prefer not to answer', "I don't wish to answer", 'No', 'Yes'),
      },
      {
        key: 'gender_response',
        label: 'Gender',
        kind: 'choice',
        default: 'Prefer not to specify',
        choices: plain('Prefer not to specify', 'Decline to self-identify', 'Male', 'Female', 'Non-binary'),
      },
      {
        key: 'demographic_response',
        label: 'Demographic',
        kind: 'choice',
        default: 'Decline to self-identify',
        choices: plain(
          'Decline to self-identify',
          'Prefer not to answer',
          'Hispanic or Latino',
          'White',
          'Black or African American',
          'Asian',
          'American Indian or Alaska Native',
          'Native Hawaiian or Other Pacific Islander',
          'Two or More Races',
        ),
      },
    ],
  },
  {
    id: 'meta',
    title: 'Application meta',
    nav: 'Application meta',
    subtitle: 'Small things that show up on most applications.',
    prefs: [
      {
        key: 'how_heard_about_job',
        label: 'How heard about job',
        kind: 'choice',
        default: 'LinkedIn',
        choices: plain('LinkedIn', 'Indeed', 'Glassdoor', 'Company Website', 'Referral', 'Job Board', 'Google', 'Other'),
      },
    ],
  },
];

export const ALL_PREFS: readonly PrefSpec[] = PREF_SECTIONS.flatMap((s) => s.prefs);

export type Prefs = Record<string, boolean | string>;

export const DEFAULT_PREFS: Prefs = Object.fromEntries(ALL_PREFS.map((p) => [p.key, p.default]));

/** Stored preferences over the defaults: yes/no by `isYes`, choices as stored texts. */
export function readPreferences(answer: unknown): Prefs {
  const stored = asObject(asObject(answer)?.preferences) ?? {};
  return Object.fromEntries(
    ALL_PREFS.map((p) => {
      const v = stored[p.key];
      if (v === undefined) return [p.key, p.default];
      if (p.kind === 'yesno') return [p.key, isYes(v)];
      return [p.key, typeof v === 'string' ? v : v === null ? p.default : String(v)];
    }),
  );
}

const NEUTRAL: readonly [key: string, isNeutral: (v: unknown) => boolean][] = [
  ['preferred_work_arrangement', (v) => v === 'No Preference'],
  ['start_date', (v) => !v || v === 'Immediately'],
  ['veteran_status', (v) => v === 'Prefer not to answer'],
  ['disability_status', (v) => v === 'Prefer not to answer'],
  ['gender_response', (v) => v === 'Prefer not to specify'],
  ['demographic_response', (v) => v === 'Decline to self-identify'],
];

/** How many of the six answers differ from their neutral value. */
export const explicitCount = (p: Prefs) => NEUTRAL.filter(([key, neutral]) => !neutral(p[key])).length;
