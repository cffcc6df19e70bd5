// Choice lists of the Profile tab.
import { COUNTRIES } from '../data/countries';
import { US_STATES } from '../data/states';

export interface Choice {
  value: string;
  label: string;
}

export const COUNTRY_CODES: readonly Choice[] = [
  ['+1', 'US/CA'],
  ['+44', 'UK'],
  ['+91', 'India'],
  ['+61', 'AU'],
  ['+49', 'DE'],
  ['+33', 'FR'],
  ['+34', 'ES'],
  ['+55', 'BR'],
  ['+52', 'MX'],
].map(([value, where]) => ({ value, label: `${value} (${where})` }));

export const STATE_CHOICES: readonly Choice[] = [
  { value: '', label: 'Select state…' },
  ...US_STATES.map(([value, label]) => ({ value, label })),
];

export const COUNTRY_CHOICES: readonly Choice[] = [
  { value: '', label: 'Select country…' },
  ...COUNTRIES.map((c) => ({ value: c, label: c })),
];

export const ENGLISH_LEVELS: readonly Choice[] = [
  { value: '', label: 'Select proficiency level' },
  ...['Native', 'Fluent', 'Intermediate', 'Basic'].map((v) => ({ value: v, label: v })),
];

export const SALARY_TYPES: readonly Choice[] = [
  { value: 'Annual', label: 'Per year' },
  { value: 'Hourly', label: 'Per hour' },
  { value: 'Monthly', label: 'Per month' },
];
