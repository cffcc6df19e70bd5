import { AGREEMENT_VERSION } from './agreementText';

// The unit tests, the browser tests and the real-window tests, as text.
const tests = import.meta.glob<string>(['/src/**/*.test.{ts,tsx}', '/e2e/*.ts', '/shell/tests/gui/*.py'], {
  query: '?raw',
  import: 'default',
  eager: true,
});

describe('the agreement version', () => {
  it('is read by every test that accepts the agreement or shows its version, never written out again', () => {
    expect(Object.keys(tests).length).toBeGreaterThan(50);
    const written = Object.entries(tests).flatMap(([file, text]) =>
      text
        .split('\n')
        .map((line, i) => ({ where: `${file}:${i + 1}`, line }))
        .filter(({ line }) => line.includes(AGREEMENT_VERSION) && /acceptedVersion|[Vv]ersion[ :]/.test(line))
        .map(({ where }) => where),
    );
    expect(written).toEqual([]);
  });
});
