// A value judged from inputs that reads give, while some reads have not answered:
// known when every answer the unread ones could give leads to one value, else
// unread, waiting on the reads that change it. Rows sorted into groups by such a
// value stand apart while theirs is unread, and a group's count waits for the
// rows that could still join it: never a group the row may not belong to, never
// a smaller number. An input kept from an earlier read counts as read: the value
// is judged from it as last read, and `keptUnder` names the kept inputs it stands on.
import { keptOn, waitingOn, type Fact, type Kept, type Waiting } from './facts';
import { asView, hasData } from './reads';

/** An input a read gives: its fact, and the inputs as each answer the read could give would leave them. */
export interface Unknown<W> {
  fact: Fact;
  ways: ReadonlyArray<(inputs: W) => W>;
}

/** Known, or unread with every value it could still take, waiting on the unread inputs that change it. */
export type Judged<V> = { state: 'known'; value: V } | ({ state: 'unread'; values: readonly V[] } & Waiting);

/** `rule` over `inputs`, where each unread input of `unknowns` could still turn out any of its ways. */
export function judge<W, V>(inputs: W, unknowns: ReadonlyArray<Unknown<W>>, rule: (inputs: W) => V): Judged<V> {
  const { values, facts } = changing(inputs, unknowns.filter((u) => !hasData(asView(u.fact.read))), rule);
  if (values.length === 1) return { state: 'known', value: values[0] };
  return { state: 'unread', values, ...waitingOn(facts)! };
}

/**
 * What `rule` over `inputs` stands on that was kept after a failed re-read: the
 * kept inputs of `unknowns` whose answer, read again, could change its value; null when none could.
 */
export function keptUnder<W, V>(inputs: W, unknowns: ReadonlyArray<Unknown<W>>, rule: (inputs: W) => V): Kept | null {
  return keptOn(changing(inputs, unknowns.filter((u) => asView(u.fact.read).state === 'kept'), rule).facts);
}

/** Every value `rule` takes over each combination of the answers `open` could give, and the facts of those that change it. */
function changing<W, V>(inputs: W, open: ReadonlyArray<Unknown<W>>, rule: (inputs: W) => V): { values: V[]; facts: Fact[] } {
  // Every combination of the open inputs' answers: which way each took, and the value.
  let worlds: Array<{ ways: number[]; inputs: W }> = [{ ways: [], inputs }];
  for (const u of open) {
    worlds = worlds.flatMap((w) => u.ways.map((way, i) => ({ ways: [...w.ways, i], inputs: way(w.inputs) })));
  }
  const judged = worlds.map((w) => ({ ways: w.ways, value: rule(w.inputs) }));
  const values = [...new Set(judged.map((j) => j.value))];
  if (values.length === 1) return { values, facts: [] };
  // An input changes the value where two combinations differing in its answer alone differ in value.
  const changes = (k: number) =>
    judged.some((a) => judged.some((b) => a.value !== b.value && a.ways.every((way, i) => i === k || way === b.ways[i])));
  return { values, facts: open.filter((_, k) => changes(k)).map((u) => u.fact) };
}

export interface JudgedGroup<G, R> {
  group: G;
  rows: R[];
  /** What its count waits on while a row standing apart could still join it; null once it is exact. */
  waiting: Waiting | null;
}

/**
 * Rows in the groups their judged group puts them in, in `order`, empty groups
 * left out; the rows whose group is unread stand apart, with what they wait on.
 */
export function groupJudged<R, G>(
  rows: readonly R[],
  groupOf: (row: R) => Judged<G>,
  order: readonly G[],
): { groups: JudgedGroup<G, R>[]; apart: R[]; waiting: Waiting | null } {
  const judged = rows.map((row) => ({ row, group: groupOf(row) }));
  const apart = judged.flatMap((j) => (j.group.state === 'unread' ? [j] : []));
  const factsOf = (js: typeof apart) => js.flatMap(({ group }) => (group.state === 'unread' ? group.facts : []));
  const groups = order.flatMap((group) => {
    const placed = judged.filter((j) => j.group.state === 'known' && j.group.value === group).map((j) => j.row);
    if (placed.length === 0) return [];
    const joining = apart.filter((j) => j.group.state === 'unread' && j.group.values.includes(group));
    return [{ group, rows: placed, waiting: waitingOn(factsOf(joining)) }];
  });
  return { groups, apart: apart.map((j) => j.row), waiting: waitingOn(factsOf(apart)) };
}
