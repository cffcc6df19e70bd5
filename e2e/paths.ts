import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '..');
/** Named screenshots of the screens, in both themes. */
export const ARTIFACTS = join(ROOT, 'test-artifacts', 'e2e');
