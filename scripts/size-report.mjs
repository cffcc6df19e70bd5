#!/usr/bin/env node
// Prints the size of every built file (raw and brotli), writes dist-size-report.json and fails when
// the main chunk or the total compressed size is over budget. The main chunk is the code the
// interface starts with: the entry module of index.html and the scripts it imports, at once or
// with import() when it starts the interface.
import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');

// --dist and --out point the report elsewhere (used by its own test).
function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && process.argv[i + 1] ? process.argv[i + 1] : fallback;
}
const dist = option('--dist', join(root, 'dist'));
const out = option('--out', join(root, 'dist-size-report.json'));

export const MAIN_CHUNK_BUDGET = 350_000;
// Every file is compressed on its own (as the shell embeds it); the charts' library alone is about
// 175 kB of it, and every page's loading and failed states about 10 kB.
export const TOTAL_BROTLI_BUDGET = 500_000;

function walk(dir) {
  const out = [];
  for (const name of readdirSync(dir)) {
    const full = join(dir, name);
    if (statSync(full).isDirectory()) out.push(...walk(full));
    else out.push(full);
  }
  return out;
}

function brotli(buf) {
  return brotliCompressSync(buf, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: buf.length },
  }).length;
}

const html = readFileSync(join(dist, 'index.html'), 'utf8');
const entry = /<script[^>]+type="module"[^>]+src="\/?([^"]+)"/.exec(html)?.[1];
if (!entry) {
  console.error('size report: no module entry script in dist/index.html');
  process.exit(1);
}

// The scripts a built module imports, statically or with import(), as paths below dist/.
function importsOf(path) {
  const text = readFileSync(join(dist, path), 'utf8');
  const folder = path.includes('/') ? path.slice(0, path.lastIndexOf('/') + 1) : '';
  const found = text.matchAll(/(?:\bfrom\s*|\bimport\s*\(?\s*)[`'"]\.\/([^`'"]+\.js)[`'"]/g);
  return [...new Set([...found].map((m) => folder + m[1]))];
}
const mainFiles = [entry, ...importsOf(entry)];

const files = walk(dist)
  .filter((f) => !f.endsWith('.map'))
  .map((f) => {
    const buf = readFileSync(f);
    const path = relative(dist, f).split('\\').join('/');
    return { file: path, raw: buf.length, brotli: brotli(buf), main: mainFiles.includes(path) };
  })
  .sort((a, b) => b.raw - a.raw);

const inMain = files.filter((f) => f.main);
const main = {
  file: entry,
  files: inMain.map((f) => f.file),
  raw: inMain.reduce((n, f) => n + f.raw, 0),
  brotli: inMain.reduce((n, f) => n + f.brotli, 0),
};
const totalRaw = files.reduce((n, f) => n + f.raw, 0);
const totalBrotli = files.reduce((n, f) => n + f.brotli, 0);
const kb = (n) => `${(n / 1000).toFixed(1)} kB`;

console.log('\nsize report (raw / brotli)');
for (const f of files) {
  console.log(`  ${f.file.padEnd(48)} ${kb(f.raw).padStart(10)} ${kb(f.brotli).padStart(10)}${f.main ? '  (main)' : ''}`);
}
console.log(`  ${'total'.padEnd(48)} ${kb(totalRaw).padStart(10)} ${kb(totalBrotli).padStart(10)}`);

const report = {
  budgets: { mainChunkRaw: MAIN_CHUNK_BUDGET, totalBrotli: TOTAL_BROTLI_BUDGET },
  main,
  total: { raw: totalRaw, brotli: totalBrotli },
  chunks: files.map(({ file, raw, brotli }) => ({ file, raw, brotli })),
};
writeFileSync(out, JSON.stringify(report, null, 2) + '\n');

const failures = [];
if (main.raw > MAIN_CHUNK_BUDGET) failures.push(`main chunk ${kb(main.raw)} is over ${kb(MAIN_CHUNK_BUDGET)}`);
if (totalBrotli > TOTAL_BROTLI_BUDGET) failures.push(`total compressed ${kb(totalBrotli)} is over ${kb(TOTAL_BROTLI_BUDGET)}`);
if (failures.length) {
  for (const f of failures) console.error(`size budget exceeded: ${f}`);
  process.exit(1);
}
