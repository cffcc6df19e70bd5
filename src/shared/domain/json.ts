// Reading loosely typed answers of the backend: one reader a kind of value, each with one rule.

type Raw = Record<string, unknown>;

/** The value as a record, or null when it is no plain object (a list is none). */
export function asObject(v: unknown): Raw | null {
  return v && typeof v === 'object' && !Array.isArray(v) ? (v as Raw) : null;
}

/** A string as it stands (even ''); anything else is the fallback, '' unless given. */
export function text(v: unknown): string;
export function text<F>(v: unknown, fallback: F): string | F;
export function text(v: unknown, fallback: unknown = ''): unknown {
  return typeof v === 'string' ? v : fallback;
}

/** A string that is not '', else null. */
export function textOrNull(v: unknown): string | null {
  return typeof v === 'string' && v !== '' ? v : null;
}

/** A string as it stands, a finite number as its digits; anything else is ''. */
export function scalarText(v: unknown): string {
  return typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : '';
}

/** Any value as its text (`String`), with null and undefined as ''. */
export function valueText(v: unknown): string {
  return typeof v === 'string' ? v : v === null || v === undefined ? '' : String(v);
}

/** A finite number; anything else (NaN and numeric strings too) is the fallback, 0 unless given. */
export function num(v: unknown): number;
export function num<F>(v: unknown, fallback: F): number | F;
export function num(v: unknown, fallback: unknown = 0): unknown {
  return typeof v === 'number' && Number.isFinite(v) ? v : fallback;
}

/** A boolean as it stands; anything else is the fallback. */
export function bool<F>(v: unknown, fallback: F): boolean | F {
  return typeof v === 'boolean' ? v : fallback;
}

/** The backend's yes: true or 1; anything else is no. */
export function flag(v: unknown): boolean {
  return v === true || v === 1;
}

/** The records of a list (other items dropped); no list is an empty list. */
export function records(v: unknown): Raw[] {
  return Array.isArray(v) ? v.filter((x): x is Raw => asObject(x) !== null) : [];
}

/** The strings of a list (other items dropped); no list is an empty list. */
export function textList(v: unknown): string[] {
  return Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : [];
}

/** A member of an answer as a list of records (anything else is an empty list). */
export function listMember(answer: unknown, member: string): Raw[] {
  return records(asObject(answer)?.[member]);
}
