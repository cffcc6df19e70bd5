// A page's style sheet stays on its own page. Every sheet the interface loads
// stays loaded for the rest of the window's life, so a rule in one page's sheet
// that matches a shared class (or another page's) changes that class everywhere
// once the page has been visited. Each page, feature and the app frame may only
// style what is theirs: every selector of their sheets names at least one class
// of their own, a class no sheet outside them names and no file outside them
// writes into a className.
/// <reference types="node" />
import { readdirSync, readFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import postcss from 'postcss';
import { describe, expect, it } from 'vitest';

// Read from disk: the test runner hands style sheets to the code as empty modules.
const root = `${dirname(fileURLToPath(import.meta.url))}/`;
const files = (readdirSync(root, { recursive: true }) as string[]).map((f) => `./${f.split('\\').join('/')}`);
const read = (paths: string[]) => Object.fromEntries(paths.map((p) => [p, readFileSync(root + p.slice(2), 'utf8')]));
const sheets = read(files.filter((f) => f.endsWith('.css')));
const sources = read(files.filter((f) => /\.tsx?$/.test(f) && !/\.test\.tsx?$/.test(f)));

/** The part of the interface a file belongs to: a page, a feature or the app frame; null for shared code. */
export function ownerOf(path: string): string | null {
  const m = /^\.\/(pages|features)\/([^/]+)\//.exec(path);
  if (m) return `${m[1]}/${m[2]}`;
  return path.startsWith('./app/') ? 'app' : null;
}

/** The classes a selector names, attribute values left out. */
export function classesOf(selector: string): string[] {
  return [...selector.replace(/\[[^\]]*\]/g, '').matchAll(/\.(-?[_a-zA-Z][\w-]*)/g)].map((m) => m[1]);
}

/** Each selector of a sheet, outside key frames. */
export function selectorsOf(css: string): string[] {
  const found: string[] = [];
  postcss.parse(css).walkRules((rule) => {
    if (rule.parent?.type === 'atrule' && /keyframes$/i.test((rule.parent as postcss.AtRule).name)) return;
    found.push(...rule.selectors);
  });
  return found;
}

/** The class names a source file writes: the words of the strings in its className attributes and properties. */
export function classesWritten(text: string): Set<string> {
  const words = new Set<string>();
  for (const m of text.matchAll(/className\s*[=:]\s*/gi)) {
    const value = valueAt(text, m.index + m[0].length);
    for (const s of value.matchAll(/'((?:[^'\\\n]|\\.)*)'|"((?:[^"\\\n]|\\.)*)"|`((?:[^`\\]|\\.)*)`/g)) {
      // A placeholder glues to the text beside it: `card--${state}` names no whole class.
      const literal = (s[1] ?? s[2] ?? s[3] ?? '').replace(/\$\{[^}]*\}/g, '\u0000');
      for (const word of literal.split(/\s+/)) if (word) words.add(word);
    }
  }
  return words;
}

/** The attribute or property value starting at `at`: a quoted string or a braced expression. */
function valueAt(text: string, at: number): string {
  const open = text[at];
  if (open === '"' || open === "'") return text.slice(at, text.indexOf(open, at + 1) + 1);
  if (open !== '{') return text.slice(at, text.slice(at).search(/[,\n}]/) + at);
  let depth = 0;
  for (let i = at; i < text.length; i++) {
    if (text[i] === '{') depth++;
    else if (text[i] === '}' && --depth === 0) return text.slice(at, i + 1);
  }
  return text.slice(at);
}

/** Selectors of owned sheets that name no class of their owner, as "<sheet>: <selector>". */
export function strayRules(css: Record<string, string>, code: Record<string, string>): string[] {
  const named = Object.entries(css).map(([path, text]) => ({ owner: ownerOf(path), classes: new Set(selectorsOf(text).flatMap(classesOf)) }));
  const written = Object.entries(code).map(([path, text]) => ({ owner: ownerOf(path), classes: classesWritten(text) }));
  const usedOutside = (owner: string, cls: string) =>
    [...named, ...written].some((part) => part.owner !== owner && part.classes.has(cls));
  const stray: string[] = [];
  for (const [path, text] of Object.entries(css)) {
    const owner = ownerOf(path);
    if (owner === null) continue;
    for (const selector of selectorsOf(text)) {
      if (!classesOf(selector).some((cls) => !usedOutside(owner, cls))) stray.push(`${path}: ${selector}`);
    }
  }
  return stray;
}

/** Classes styled on their own (`.name { … }`) by more than one sheet: which one wins depends on which loaded last. */
export function splitClasses(css: Record<string, string>): string[] {
  const homes = new Map<string, Set<string>>();
  for (const [path, text] of Object.entries(css)) {
    for (const selector of selectorsOf(text)) {
      if (/^\.[\w-]+$/.test(selector)) homes.set(selector, (homes.get(selector) ?? new Set()).add(path));
    }
  }
  return [...homes].filter(([, paths]) => paths.size > 1).map(([cls, paths]) => `${cls}: ${[...paths].join(', ')}`);
}

describe('style sheets', () => {
  it('of pages, features and the app frame style only their own classes', () => {
    expect(Object.keys(sheets).filter((p) => ownerOf(p) !== null).length).toBeGreaterThan(15);
    expect(strayRules(sheets, sources)).toEqual([]);
  });

  it('give each class on its own one home', () => {
    expect(splitClasses(sheets)).toEqual([]);
    expect(splitClasses({ './shared/a.css': '.card {} .card:hover {}', './shared/b.css': '.card {} .x .card {}' })).toEqual([
      '.card: ./shared/a.css, ./shared/b.css',
    ]);
  });

  it.each([
    ['a shared class restyled by a page', { './shared/s.css': '.button-danger {}', './pages/a/a.css': '.button-danger { color: red }' }, {}, ['./pages/a/a.css: .button-danger']],
    ['a page’s class styled by another page', { './pages/a/a.css': '.a-card {}', './pages/b/b.css': '.a-card .b-x {}' }, {}, ['./pages/a/a.css: .a-card']],
    ['its class written by another page', { './pages/a/a.css': '.a-row {}' }, { './pages/b/B.tsx': '<li className={`a-row ${x}`} />' }, ['./pages/a/a.css: .a-row']],
    ['an element alone', { './features/f/f.css': 'dialog p { margin: 0 }' }, {}, ['./features/f/f.css: dialog p']],
    ['a shared class inside its own', { './pages/a/a.css': '.a-list .button, .a-list:hover {}' }, { './shared/B.tsx': 'className="button"' }, []],
    ['its own class written with a placeholder elsewhere', { './pages/a/a.css': '.a-card--on {}' }, { './pages/b/B.tsx': 'className={`a-card--${on}`}' }, []],
    ['key frames and attribute values', { './app/x.css': '@keyframes x { from { opacity: 0 } } .x-a[data-v=".button"] {}' }, {}, []],
  ] as const)('finds %s', (_case, css, code, stray) => {
    expect(strayRules(css, code)).toEqual(stray);
  });
});
