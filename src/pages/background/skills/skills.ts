// Skills: categories, merging unconfirmed adds, checks and texts.
import { countOf } from '../../../shared/domain/countText';

export const CATEGORIES = ['Technical', 'Languages', 'Tools', 'Soft Skills', 'Other'] as const;
export type Category = (typeof CATEGORIES)[number];

export const LEVELS = ['beginner', 'intermediate', 'advanced', 'expert'] as const;
export const levelLabel = (level: string) => (level ? level[0].toUpperCase() + level.slice(1) : level);

const CATEGORY_MAP: Readonly<Record<string, Category>> = {
  technical: 'Technical',
  framework: 'Technical',
  database: 'Technical',
  ai_ml: 'Technical',
  cloud: 'Technical',
  devops: 'Technical',
  languages: 'Languages',
  language: 'Languages',
  programming_language: 'Languages',
  tools: 'Tools',
  tool: 'Tools',
  'soft skills': 'Soft Skills',
  'soft skill': 'Soft Skills',
  soft_skill: 'Soft Skills',
};

/** The display category of a stored category value. */
export function displayCategory(value: unknown): Category {
  const key = typeof value === 'string' ? value.trim().toLowerCase() : '';
  return Object.hasOwn(CATEGORY_MAP, key) ? CATEGORY_MAP[key] : 'Other';
}

export interface Skill {
  /** Integer; negative while an add is unconfirmed. */
  id: number;
  name: string;
  category: string;
  level: string;
  years: number | null;
}

export function readSkill(r: Record<string, unknown>): Skill | null {
  const id = Number(r.id);
  if (!Number.isInteger(id)) return null;
  const name = typeof r.skill_name === 'string' ? r.skill_name : typeof r.name === 'string' ? r.name : '';
  const y = r.years_experience;
  const years = y === null || y === undefined || y === '' ? null : Number(y);
  return {
    id,
    name,
    category: displayCategory(r.skill_category),
    level: typeof r.proficiency_level === 'string' ? r.proficiency_level : '',
    years: years !== null && Number.isFinite(years) ? years : null,
  };
}

const sameName = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

/** The stored skills, then the unconfirmed local ones the store does not list by name. */
export function mergeSkills(stored: readonly Skill[], local: readonly Skill[]): Skill[] {
  return [...stored, ...local.filter((l) => l.id < 0 && !stored.some((s) => sameName(s.name, l.name)))];
}

/** Why a typed name cannot be added, or null. */
export function newSkillError(name: string, list: readonly Skill[]): string | null {
  const trimmed = name.trim();
  if (!trimmed) return 'Skill name cannot be empty.';
  const held = list.find((s) => sameName(s.name, trimmed));
  return held ? `"${trimmed}" is already in your skills.` : null;
}

/** Years typed for a skill: blank is none; one or two digits up to 60. */
export function parseYears(text: string): { ok: true; value: number | null } | { ok: false } {
  const t = text.trim();
  if (t === '') return { ok: true, value: null };
  if (!/^\d{1,2}$/.test(t) || Number(t) > 60) return { ok: false };
  return { ok: true, value: Number(t) };
}

export const YEARS_ERROR = 'A whole number from 0 to 60.';

/** Chips grouped by display category in their order, then other categories by first appearance. */
export function groupSkills(list: readonly Skill[]): { category: string; skills: Skill[] }[] {
  const order = [...CATEGORIES, ...list.map((s) => s.category).filter((c) => !(CATEGORIES as readonly string[]).includes(c))];
  return [...new Set(order)]
    .map((category) => ({ category, skills: list.filter((s) => s.category === category) }))
    .filter((g) => g.skills.length > 0);
}

/** "5y", "+ yrs" for a saved skill without years, nothing for an unconfirmed one. */
export function chipYears(s: Skill): string {
  if (s.years !== null) return `${s.years}y`;
  return s.id > 0 ? '+ yrs' : '';
}

const years = (n: number) => countOf(n, 'year');

export const yearsSavedText = (name: string, value: number | null) =>
  value === null ? `Cleared the years on "${name}"` : `"${name}": ${years(value)}`;

export const bulkPanelText = (n: number) =>
  `${n} skill${n === 1 ? ' has' : 's have'} no years, so the AI guesses them. Set them all at once, then fix any that differ.`;

export function bulkResultText(ok: number, total: number, y: number): { type: 'success' | 'error'; text: string } {
  return ok === total
    ? { type: 'success', text: `Set ${total} skills to ${y} years` }
    : { type: 'error', text: `Set ${ok} of ${total} skills; ${total - ok} failed` };
}
