import { AGREEMENT_VERSION } from './agreementText';

// The unit tests, the browser tests and the real-window tests, as text.
const tests = import.meta.glob<string>(['/src/**/*.test.{ts,tsx}', '/e2e/*.ts', '/shell/tests/gui/*.py'], {
  query: '?raw',
  import: 'default',
  eager: true,
});

// A line about the agreement: its stored version, its "Version …" line, the settings' "Accepted v…".
const ABOUT_THE_AGREEMENT = /acceptedVersion|eula|[Vv]ersion|Accepted v/;

describe('the agreement version', () => {
  it('is read by every test that accepts the agreement or shows its version, never written out again', () => {
    const files = Object.keys(tests);
    for (const dir of ['/src/', '/e2e/', '/shell/tests/gui/']) expect(files.some((f) => f.startsWith(dir)), dir).toBe(true);
    const written = Object.entries(tests).flatMap(([file, text]) =>
      text
        .split('\n')
        .map((line, i) => ({ where: `${file}:${i + 1}`, line }))
        .filter(({ line }) => line.includes(AGREEMENT_VERSION) && ABOUT_THE_AGREEMENT.test(line))
        .map(({ where, line }) => `${where}: ${line.trim()}`),
    );
    expect(written).toEqual([]);
  });
});
