// @vitest-environment node
// A read's data is drawn through its view (viewOf, ReadBlock, ReadInline…), never as
// `read.data ?? []`: that shows a read still loading, or failed, as an empty list, a zero
// or an all-clear. This finds the pattern in every file of src/ but the read module itself.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseSync } from 'vite';
import { describe, expect, it } from 'vitest';

const SRC = dirname(fileURLToPath(import.meta.url));

/** Types of a parameter or prop that holds a read. */
const READ_TYPES = new Set(['UseQueryResult', 'DefinedUseQueryResult', 'UseSuspenseQueryResult', 'Read']);

type Node = { type: string; start: number; end: number; [key: string]: unknown };

const isNode = (value: unknown): value is Node =>
  typeof value === 'object' && value !== null && typeof (value as Node).type === 'string';

function* walk(node: unknown): Generator<Node> {
  if (Array.isArray(node)) {
    for (const child of node) yield* walk(child);
    return;
  }
  if (!isNode(node)) return;
  yield node;
  for (const [key, child] of Object.entries(node)) {
    if (key !== 'type' && typeof child === 'object') yield* walk(child);
  }
}

/** A call of a hook: `useQuery(…)`, `useBoardList()`… */
const isHookCall = (node: Node | null | undefined): boolean =>
  node?.type === 'CallExpression' && isNode(node.callee) && node.callee.type === 'Identifier' && /^use[A-Z]/.test(node.callee.name as string);

const typeName = (annotation: unknown): string | null => {
  const type = isNode(annotation) ? (annotation.typeAnnotation as Node | undefined) : undefined;
  return type?.type === 'TSTypeReference' && isNode(type.typeName) ? ((type.typeName.name as string) ?? null) : null;
};

/** Names that hold a read in a file: bound by a hook's call, or a parameter or prop typed as a read. */
function readNames(program: Node): Set<string> {
  const names = new Set<string>();
  for (const node of walk(program)) {
    if (node.type === 'VariableDeclarator' && isNode(node.id) && node.id.type === 'Identifier' && isHookCall(node.init as Node)) {
      names.add(node.id.name as string);
    }
    if (node.type === 'Identifier' && READ_TYPES.has(typeName(node.typeAnnotation) ?? '')) names.add(node.name as string);
    if (node.type === 'TSPropertySignature' && isNode(node.key) && READ_TYPES.has(typeName(node.typeAnnotation) ?? '')) {
      names.add(node.key.name as string);
    }
  }
  return names;
}

/**
 * `[]`, `{}`, `0`, `''`, `false`, `null`, an empty Set or Map, or a record of such values:
 * what an unread read would be drawn as. `names` are constants bound to one.
 */
function isEmptyValue(node: Node, names: ReadonlySet<string> = new Set()): boolean {
  const at = unwrap(node);
  switch (at.type) {
    case 'ArrayExpression':
      return (at.elements as unknown[]).length === 0;
    case 'ObjectExpression':
      return (at.properties as Node[]).every((p) => p.type === 'Property' && isEmptyValue(p.value as Node));
    case 'Literal':
      return at.value === 0 || at.value === '' || at.value === false || at.value === null;
    case 'NewExpression':
      return isNode(at.callee) && ['Set', 'Map'].includes(at.callee.name as string) && (at.arguments as unknown[]).length === 0;
    case 'Identifier':
      return names.has(at.name as string);
    default:
      return false;
  }
}

/** An expression without its type assertions: `[] as X[]`, `{} satisfies Y`. */
function unwrap(node: Node): Node {
  let at = node;
  while (at.type === 'TSAsExpression' || at.type === 'TSSatisfiesExpression' || at.type === 'TSNonNullExpression') {
    at = at.expression as Node;
  }
  return at;
}

/** Constants bound to an empty value, such as `const NONE: never[] = []`. */
function emptyNames(program: Node): Set<string> {
  const names = new Set<string>();
  for (const node of walk(program)) {
    if (node.type === 'VariableDeclarator' && isNode(node.id) && node.id.type === 'Identifier' && isNode(node.init) && isEmptyValue(node.init)) {
      names.add(node.id.name as string);
    }
  }
  return names;
}

/** The `.data` of a read somewhere along a chain such as `q.data?.map(…)` or `configs[i]?.data.total`. */
function readsData(node: Node, names: Set<string>): boolean {
  let at: Node | undefined = node;
  while (at) {
    if (at.type === 'ChainExpression' || at.type === 'TSNonNullExpression' || at.type === 'ParenthesizedExpression') {
      at = at.expression as Node;
    } else if (at.type === 'CallExpression') {
      at = at.callee as Node;
    } else if (at.type === 'MemberExpression') {
      const property = at.property as Node;
      if (!at.computed && property.name === 'data' && heldRead(at.object as Node, names)) return true;
      at = at.object as Node;
    } else {
      return false;
    }
  }
  return false;
}

/** A read itself: a name that holds one (or an element of one, `configs[i]`), or a hook's call. */
function heldRead(node: Node, names: Set<string>): boolean {
  let at = node;
  while (at.type === 'ChainExpression' || at.type === 'TSNonNullExpression' || (at.type === 'MemberExpression' && at.computed)) {
    at = (at.type === 'MemberExpression' ? at.object : at.expression) as Node;
  }
  if (at.type === 'Identifier') return names.has(at.name as string);
  return isHookCall(at);
}

/** Each place in a source file where a read's data falls back to an empty value, as its text. */
export function unreadAsEmpty(file: string, source: string): string[] {
  const { program } = parseSync(file, source);
  const names = readNames(program as unknown as Node);
  const empties = emptyNames(program as unknown as Node);
  const found: string[] = [];
  for (const node of walk(program)) {
    if (node.type !== 'LogicalExpression' || node.operator !== '??') continue;
    if (isEmptyValue(node.right as Node, empties) && readsData(node.left as Node, names)) found.push(source.slice(node.start, node.end));
  }
  return found;
}

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

describe('a read drawn as empty', () => {
  it.each([
    ['const q = useQuery(o); const a = q.data ?? [];', true],
    ['const q = useQuery(o); const n = q.data?.length ?? 0;', true],
    ['const b = useBoardList(); const s = b.data?.map((x) => x.slug) ?? [];', true],
    ['const s = useBrowserDisconnected().data ?? [];', true],
    ['const c = useQueries(o); const x = c[i]?.data ?? null;', true],
    ['const q = useQuery(o); const m = q.data?.total ?? 0;', true],
    ["const q = useQuery(o); const t = q.data?.name ?? '';", true],
    ['const q = useQuery(o); const d = q.data ?? {};', true],
    ['const q = useQuery(o); const m = new Map((q.data ?? []).map((r) => [r.id, r]));', true],
    ['function F({ query }: { query: UseQueryResult<X[]> }) { return query.data ?? []; }', true],
    ['function f(read: Read<X[]>) { return read.data ?? false; }', true],
    ['const NONE: never[] = []; const b = useBoardList(); const list = b.data ?? NONE;', true],
    ['const NO_STATS = { total: 0, failed: 0 } as Stats; const s = useJobStats(); const t = s.data ?? NO_STATS;', true],
    ['const NONE: ReadonlySet<string> = new Set(); const q = useTitles(); const m = q.data ?? NONE;', true],
    // A value that is not a read, or a fallback that is not an empty one.
    ['function f(m: Message) { return m.data?.chunkLength ?? 0; }', false],
    ['listen((event) => { total += event.data?.chunkLength ?? 0; });', false],
    ["const q = useQuery(o); const a = q.data ?? 'US';", false],
    ['const q = useQuery(o); const v = viewOf(q); const a = v.state === "ready" ? v.data : [];', false],
    ['const q = useQuery(o); const a = q.data?.items ?? DEFAULT_ITEMS;', false],
    ["const DEFAULTS = { country: 'US' }; const q = useQuery(o); const a = q.data ?? DEFAULTS;", false],
    ['const SEEN = new Set(["a"]); const q = useQuery(o); const a = q.data ?? SEEN;', false],
    ['const q = useQuery(o); const a = other.data ?? [];', false],
    ['const q = useQuery(o); const a = q.error ?? null;', false],
  ])('%s → %s', (source, found) => {
    expect(unreadAsEmpty('x.tsx', source).length > 0).toBe(found);
  });

  it('holds for every file of src/ outside the read module', () => {
    const found = sourceFiles(SRC).flatMap((path) => {
      const file = relative(SRC, path).split(sep).join('/');
      if (file.startsWith('shared/query/')) return [];
      return unreadAsEmpty(path, readFileSync(path, 'utf8')).map((text) => `${file}: ${text}`);
    });
    expect(found).toEqual([]);
  });
});
