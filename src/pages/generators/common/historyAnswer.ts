// Reading a generator's history answers.
import { asObject } from '../../../shared/domain/json';

export type Id = string | number;

/** An entry's id as the backend gives it (text or number), or null. */
export const idOf = (v: unknown): Id | null => (typeof v === 'string' || typeof v === 'number' ? v : null);

/**
 * The `history` list of an answer, each row read by `read`; rows without an id
 * cannot be opened and are left out.
 */
export function readHistoryRows<E>(answer: unknown, read: (row: Record<string, unknown>, id: Id) => E): E[] {
  const list = asObject(answer)?.history;
  if (!Array.isArray(list)) return [];
  return list.flatMap((raw) => {
    const row = asObject(raw) ?? {};
    const id = idOf(row.id);
    return id === null ? [] : [read(row, id)];
  });
}
