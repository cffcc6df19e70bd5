// Reading loosely typed answers of the backend.

/** The value as a record, or null when it is no plain object. */
export function asObject(v: unknown): Record<string, unknown> | null {
  return v && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : null;
}

/** A member of an answer as a list of records (anything else is an empty list). */
export function listMember(answer: unknown, member: string): Record<string, unknown>[] {
  const list = asObject(answer)?.[member];
  return Array.isArray(list) ? list.filter((x): x is Record<string, unknown> => asObject(x) !== null) : [];
}
