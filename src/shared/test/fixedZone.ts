// Runs a test file in a fixed time zone. Call at the top of the file, before any
// table builds its dates; the zone is put back after the file.
import { afterAll } from 'vitest';

const env = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;

export function useFixedZone(zone: string): void {
  const before = env.TZ;
  env.TZ = zone;
  afterAll(() => {
    if (before === undefined) delete env.TZ;
    else env.TZ = before;
  });
}
