// @vitest-environment node
// Code in src/ flows one way, shared → features → pages → app (main.tsx above them all),
// and a page never imports another page.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseSync } from 'vite';
import { describe, expect, it } from 'vitest';

const SRC = dirname(fileURLToPath(import.meta.url));
const LAYERS = ['shared', 'features', 'pages', 'app'];

/** A file's layer (its rank in LAYERS; files at the top of src/ rank above app) and, in pages/, its page. */
function place(file: string): { layer: string; rank: number; page: string | null } {
  const [top, page] = file.split('/');
  const rank = LAYERS.indexOf(top);
  if (rank < 0) return { layer: 'src', rank: LAYERS.length, page: null };
  return { layer: top, rank, page: top === 'pages' ? page : null };
}

/** Why an import of `to` from `from` (both paths inside src/) runs the wrong way; null when it may. */
function wrongWay(from: string, to: string): string | null {
  const a = place(from);
  const b = place(to);
  if (b.rank > a.rank) return `${a.layer} imports ${b.layer}`;
  if (a.page !== null && b.page !== null && a.page !== b.page) return `page ${a.page} imports page ${b.page}`;
  return null;
}

/** The modules a source file names: static imports, re-exports and dynamic imports of a plain string. */
function specifiers(file: string, source: string): string[] {
  const { module } = parseSync(file, source);
  const dynamic = module.dynamicImports
    .map(({ moduleRequest }) => source.slice(moduleRequest.start, moduleRequest.end))
    .filter((text) => /^(['"]).*\1$/.test(text))
    .map((text) => text.slice(1, -1));
  return [
    ...module.staticImports.map((i) => i.moduleRequest.value),
    ...module.staticExports.flatMap((e) => e.entries.flatMap((entry) => entry.moduleRequest?.value ?? [])),
    ...dynamic,
  ];
}

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

describe('the direction of imports', () => {
  it.each([
    ['shared/domain/jobs.ts', 'shared/api/client.ts', null],
    ['features/tour/Tour.tsx', 'shared/stores/ui.ts', null],
    ['pages/pipeline/board.ts', 'shared/domain/jobs.ts', null],
    ['pages/platforms/sign-in/api.ts', 'pages/platforms/api.ts', null],
    ['app/routes.tsx', 'pages/pipeline/PipelinePage.tsx', null],
    ['main.tsx', 'app/App.tsx', null],
    ['shared/realtime/jobStatus.ts', 'features/runAlerts/store.ts', 'shared imports features'],
    ['features/palette/commands.ts', 'pages/dashboard/logic.ts', 'features imports pages'],
    ['pages/dashboard/Hero.tsx', 'app/routes.tsx', 'pages imports app'],
    ['app/AppShell.tsx', 'main.tsx', 'app imports src'],
    ['pages/pipeline/ReplyReading.tsx', 'pages/settings/replies.ts', 'page pipeline imports page settings'],
  ])('%s → %s: %s', (from, to, expected) => {
    expect(wrongWay(from, to)).toBe(expected);
  });

  it('reads every way a file names a module', () => {
    const source = [
      "import a from './a';",
      "import type { B } from '../b';",
      "export { c } from './c';",
      "export * from './d';",
      "const e = () => import('./e');",
      "import './f.css';",
      'const g = (name: string) => import(name);',
    ].join('\n');
    expect(specifiers('x.tsx', source).sort()).toEqual(['../b', './a', './c', './d', './e', './f.css']);
  });

  it('holds for every file of src/', () => {
    const wrong: string[] = [];
    for (const path of sourceFiles(SRC)) {
      const from = relative(SRC, path).split(sep).join('/');
      for (const spec of specifiers(path, readFileSync(path, 'utf8'))) {
        if (!spec.startsWith('.')) continue;
        const to = relative(SRC, resolve(dirname(path), spec)).split(sep).join('/');
        if (to.startsWith('..')) continue;
        const why = wrongWay(from, to);
        if (why) wrong.push(`${from} → ${spec} (${why})`);
      }
    }
    expect(wrong).toEqual([]);
  });
});
