// @vitest-environment node
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';

const script = join(dirname(fileURLToPath(import.meta.url)), 'size-report.mjs');
const dirs = [];

/** A dist/ folder whose main chunk has the given content. */
function fakeDist(main, extra = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'size-'));
  dirs.push(dir);
  mkdirSync(join(dir, 'dist', 'assets'), { recursive: true });
  writeFileSync(join(dir, 'dist', 'index.html'), '<script type="module" crossorigin src="/assets/index-abc.js"></script>');
  writeFileSync(join(dir, 'dist', 'assets', 'index-abc.js'), main);
  for (const [name, content] of Object.entries(extra)) writeFileSync(join(dir, 'dist', 'assets', name), content);
  const run = spawnSync(process.execPath, [script, '--dist', join(dir, 'dist'), '--out', join(dir, 'report.json')], { encoding: 'utf8' });
  const report = run.status === null ? null : JSON.parse(readFileSync(join(dir, 'report.json'), 'utf8'));
  return { run, report };
}

afterEach(() => {
  for (const d of dirs.splice(0)) rmSync(d, { recursive: true, force: true });
});

describe('size report', () => {
  it('writes raw and brotli sizes per chunk and passes within budget', () => {
    const { run, report } = fakeDist('console.log("hi");'.repeat(1000), { 'page-x.js': 'export const x = 1;' });
    expect(run.status).toBe(0);
    expect(report.main).toMatchObject({ file: 'assets/index-abc.js', raw: 18_000 });
    expect(report.main.brotli).toBeLessThan(200);
    expect(report.chunks.map((c) => c.file).sort()).toEqual(['assets/index-abc.js', 'assets/page-x.js', 'index.html']);
  });

  it.each([
    ['a main chunk over 350 kB', { main: 'a'.repeat(350_001) }, /main chunk/],
    [
      'a main chunk over 350 kB with the interface its entry starts',
      { main: 'startAfterFirstPaint(() => import(`./start-x.js`));', extra: { 'start-x.js': 'a'.repeat(350_000) } },
      /main chunk/,
    ],
    ['over 500 kB compressed in total', { main: 'x', extra: { 'big.js': randomBytes(510_000).toString('latin1') } }, /total compressed/],
  ])('fails the build with %s', (_label, { main, extra }, message) => {
    const { run } = fakeDist(main, extra);
    expect(run.status).toBe(1);
    expect(run.stderr).toMatch(message);
  }, 60_000);  // compressing half a megabyte of noise takes a while on a busy machine
});
