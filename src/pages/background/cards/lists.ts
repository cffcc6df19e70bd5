// The four card lists: what each reads, sends, shows and checks.
import type { QueryKey } from '@tanstack/react-query';
import { profileKeys } from '../../../shared/domain/profile';
import { isValidYearMonth } from './cardList';
import { scalarText } from '../../../shared/domain/json';

const first = (...vs: unknown[]) => vs.find((v) => v !== undefined && v !== null);
const orNull = (v: string) => (v.trim() === '' ? null : v);

export type FieldKind = 'text' | 'textarea' | 'monthYear' | 'check' | 'select' | 'number' | 'date' | 'url';

export interface FieldSpec<V> {
  key: keyof V & string;
  label: string;
  kind: FieldKind;
  placeholder?: string;
  help?: string;
  rows?: number;
  wide?: boolean;
  choices?: readonly { value: string; label: string }[];
  number?: { min: number; max: number; step: number };
  /** Disabled (and shown empty) while this is true. */
  offWhen?: (v: V) => boolean;
}

export interface CardListConfig<V> {
  id: 'experience' | 'education' | 'certifications' | 'projects';
  queryKey: QueryKey;
  path: string;
  /** Member of the list answer. */
  member: string;
  /** Member of a create answer that may hold the new entry (besides `id` and `data`). */
  createdMember?: string;
  title: string;
  subtitle: string;
  addLabel: string;
  saveLabel: string;
  emptyTitle: string;
  emptyText: string;
  placeholders: number;
  fallbackTitle: string;
  cardTitle: (v: V) => string;
  removeLabel: (v: V) => string;
  removeMessage: string;
  blank: () => V;
  read: (raw: Record<string, unknown>) => V;
  body: (v: V) => Record<string, unknown>;
  /** Fields marked invalid, with the message shown under them. */
  invalid?: (v: V) => Partial<Record<keyof V, string>>;
  invalidRefusal?: string;
  fields: FieldSpec<V>[];
}

export interface WorkEntry {
  company: string;
  position: string;
  location: string;
  startDate: string;
  endDate: string;
  current: boolean;
  description: string;
}

export const WORK: CardListConfig<WorkEntry> = {
  id: 'experience',
  queryKey: profileKeys.experience,
  path: '/api/user-profile/work-experience',
  member: 'experiences',
  createdMember: 'experience',
  title: 'Work history',
  subtitle: 'The roles, companies, and dates the bot will draw from.',
  addLabel: 'Add a role',
  saveLabel: 'Save work history',
  emptyTitle: 'An empty résumé.',
  emptyText: 'Add your first role and the bot will know what to talk about.',
  placeholders: 2,
  fallbackTitle: 'Position',
  cardTitle: (v) => v.position,
  removeLabel: (v) =>
    v.position && v.company ? `${v.position} at ${v.company}` : v.position || v.company || 'this role',
  removeMessage: 'This deletes the role from your work history. You can always add it again later.',
  blank: () => ({ company: '', position: '', location: '', startDate: '', endDate: '', current: false, description: '' }),
  // Current only when the record says so: a missing end date is not "current".
  read: (r) => ({
    company: scalarText(r.company),
    position: scalarText(first(r.title, r.position)),
    location: scalarText(r.location),
    startDate: scalarText(r.start_date),
    endDate: scalarText(r.end_date),
    current: r.current === true,
    description: scalarText(r.description),
  }),
  body: (v) => ({
    company: v.company,
    position: v.position,
    location: v.location.trim(),
    start_date: v.startDate,
    end_date: v.current ? '' : v.endDate,
    current: v.current,
    description: v.description,
  }),
  fields: [
    { key: 'company', label: 'Company', kind: 'text', placeholder: 'Company name' },
    { key: 'position', label: 'Position', kind: 'text', placeholder: 'Job title' },
    {
      key: 'location',
      label: 'City, state',
      kind: 'text',
      placeholder: 'Durham, NC',
      help: 'Where you worked. For a fully remote job, type Remote.',
    },
    { key: 'startDate', label: 'Start Date', kind: 'monthYear' },
    { key: 'endDate', label: 'End Date', kind: 'monthYear', offWhen: (v) => v.current },
    { key: 'current', label: 'I currently work here', kind: 'check', wide: true },
    {
      key: 'description',
      label: 'Description',
      kind: 'textarea',
      rows: 4,
      wide: true,
      placeholder: 'Key achievements and responsibilities...',
    },
  ],
};

export interface EducationEntry {
  institution: string;
  location: string;
  degree: string;
  field: string;
  start: string;
  end: string;
  gpa: string;
  current: boolean;
}

export const DEGREES = [
  { value: '', label: 'Select degree...' },
  { value: 'High School', label: 'High School' },
  { value: 'Associate', label: 'Associate' },
  { value: 'Bachelor', label: 'Bachelor' },
  { value: 'Master', label: "Master's" },
  { value: 'PhD', label: 'PhD' },
  { value: 'Bootcamp', label: 'Bootcamp' },
];

const DATE_HELP = 'Use year and month, like 2018-08, or just the year.';

export const EDUCATION: CardListConfig<EducationEntry> = {
  id: 'education',
  queryKey: profileKeys.education,
  path: '/api/user-profile/education',
  member: 'education',
  createdMember: 'education',
  title: 'Education',
  subtitle: 'Schools, degrees, and the years you spent on each.',
  addLabel: 'Add a school',
  saveLabel: 'Save education',
  emptyTitle: 'No schools yet.',
  emptyText: "Add the places you've studied so the bot can talk about them.",
  placeholders: 2,
  fallbackTitle: 'School',
  cardTitle: (v) => v.institution,
  removeLabel: (v) => v.institution || v.degree || 'this entry',
  removeMessage: 'This deletes the school from your education history. You can add it back later.',
  blank: () => ({ institution: '', location: '', degree: '', field: '', start: '', end: '', gpa: '', current: false }),
  read: (r) => ({
    institution: scalarText(first(r.institution, r.school)),
    location: scalarText(r.location),
    degree: scalarText(first(r.degree_name, r.degree)),
    field: scalarText(first(r.field_of_study, r.field)),
    start: scalarText(r.start_year),
    end: scalarText(first(r.graduation_year, r.end_year)),
    gpa: scalarText(r.gpa),
    current: r.current === true,
  }),
  body: (v) => {
    const end = v.current ? '' : v.end.trim();
    return {
      institution: v.institution,
      degree_name: v.degree,
      field_of_study: v.field,
      location: v.location.trim(),
      start_year: v.start.trim(),
      end_year: end,
      graduation_year: end,
      current: v.current,
      gpa: orNull(v.gpa),
    };
  },
  invalid: (v) => ({
    ...(isValidYearMonth(v.start) ? {} : { start: DATE_HELP }),
    ...(v.current || isValidYearMonth(v.end) ? {} : { end: DATE_HELP }),
  }),
  invalidRefusal: `Fix the dates marked in red first. ${DATE_HELP}`,
  fields: [
    { key: 'institution', label: 'School / University', kind: 'text', placeholder: 'School name' },
    {
      key: 'location',
      label: 'City, state',
      kind: 'text',
      placeholder: 'Greensboro, NC',
      help: "Indeed and LinkedIn ask for it. The bot won't guess it.",
    },
    { key: 'degree', label: 'Degree', kind: 'select', choices: DEGREES },
    { key: 'field', label: 'Field of Study', kind: 'text', placeholder: 'e.g., Computer Science' },
    { key: 'start', label: 'Start (year-month)', kind: 'text', placeholder: '2018-08' },
    { key: 'end', label: 'End (year-month)', kind: 'text', placeholder: '2022-05', offWhen: (v) => v.current },
    { key: 'gpa', label: 'GPA (optional)', kind: 'number', placeholder: '3.8', number: { min: 0, max: 4, step: 0.01 } },
    { key: 'current', label: 'I currently attend this school', kind: 'check', wide: true },
  ],
};

export interface CertificationEntry {
  name: string;
  issuer: string;
  issueDate: string;
  expiryDate: string;
  credentialId: string;
  credentialUrl: string;
}

export const CERTIFICATIONS: CardListConfig<CertificationEntry> = {
  id: 'certifications',
  queryKey: profileKeys.certifications,
  path: '/api/user-profile/certifications',
  member: 'certifications',
  title: 'Certifications',
  subtitle: 'Licenses and professional certifications, with credential ids if you have them.',
  addLabel: 'Add a certification',
  saveLabel: 'Save certifications',
  emptyTitle: 'No certifications yet.',
  emptyText: 'Add any licenses or certifications so the bot can cite them on applications.',
  placeholders: 2,
  fallbackTitle: 'Certification',
  cardTitle: (v) => v.name,
  removeLabel: (v) => v.name || 'this certification',
  removeMessage: 'This deletes the certification from your profile. You can add it back later.',
  blank: () => ({ name: '', issuer: '', issueDate: '', expiryDate: '', credentialId: '', credentialUrl: '' }),
  read: (r) => ({
    name: scalarText(r.name),
    issuer: scalarText(r.issuer),
    issueDate: scalarText(r.issue_date),
    expiryDate: scalarText(r.expiry_date),
    credentialId: scalarText(r.credential_id),
    credentialUrl: scalarText(r.credential_url),
  }),
  body: (v) => ({
    name: v.name,
    issuer: orNull(v.issuer),
    issue_date: orNull(v.issueDate),
    expiry_date: orNull(v.expiryDate),
    credential_id: orNull(v.credentialId),
    credential_url: orNull(v.credentialUrl),
  }),
  fields: [
    { key: 'name', label: 'Name', kind: 'text', placeholder: 'AWS Certified Solutions Architect' },
    { key: 'issuer', label: 'Issuer', kind: 'text', placeholder: 'Amazon Web Services' },
    { key: 'issueDate', label: 'Issue date', kind: 'date' },
    { key: 'expiryDate', label: 'Expiry date (optional)', kind: 'date' },
    { key: 'credentialId', label: 'Credential ID (optional)', kind: 'text', placeholder: 'ABC123' },
    { key: 'credentialUrl', label: 'Credential URL (optional)', kind: 'url' },
  ],
};

export interface ProjectEntry {
  name: string;
  description: string;
  technologies: string;
  url: string;
}

/** Technologies as typed: split at commas, trimmed, empty parts dropped. */
export const splitTechnologies = (v: string) =>
  v
    .split(',')
    .map((s) => s.trim())
    .filter(Boolean);

export const PROJECTS: CardListConfig<ProjectEntry> = {
  id: 'projects',
  queryKey: profileKeys.projects,
  path: '/api/user-profile/projects',
  member: 'projects',
  title: 'Projects',
  subtitle: 'Portfolio and personal projects, the tech you used, and links.',
  addLabel: 'Add a project',
  saveLabel: 'Save projects',
  emptyTitle: 'No projects yet.',
  emptyText: "Add side projects or portfolio work so the bot can describe what you've built.",
  placeholders: 2,
  fallbackTitle: 'Project',
  cardTitle: (v) => v.name,
  removeLabel: (v) => v.name || 'this project',
  removeMessage: 'This deletes the project from your profile. You can add it back later.',
  blank: () => ({ name: '', description: '', technologies: '', url: '' }),
  read: (r) => ({
    name: scalarText(r.name),
    description: scalarText(r.description),
    technologies: Array.isArray(r.technologies) ? r.technologies.filter((t) => typeof t === 'string').join(', ') : '',
    url: scalarText(r.url),
  }),
  body: (v) => ({
    name: v.name,
    description: orNull(v.description),
    technologies: splitTechnologies(v.technologies),
    url: orNull(v.url),
  }),
  fields: [
    { key: 'name', label: 'Name', kind: 'text', placeholder: 'Project name' },
    { key: 'description', label: 'Description', kind: 'textarea', rows: 3, wide: true, placeholder: 'What it does and your role.' },
    {
      key: 'technologies',
      label: 'Technologies (comma-separated)',
      kind: 'text',
      wide: true,
      placeholder: 'React, TypeScript, Postgres',
    },
    { key: 'url', label: 'URL (optional)', kind: 'url', wide: true },
  ],
};
