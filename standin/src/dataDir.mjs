// The base data directory, resolved the way the shell resolves it.
import { chmodSync, mkdirSync, renameSync, writeFileSync } from 'node:fs';
import { isAbsolute, join } from 'node:path';
import { randomBytes } from 'node:crypto';

export function baseDataDir(env = process.env) {
  if (env.CORVANE_DATA_DIR !== undefined) return env.CORVANE_DATA_DIR;
  if (env.QUILLSTEAD_DATA_DIR !== undefined) return env.QUILLSTEAD_DATA_DIR;
  if (env.APPDATA !== undefined) return join(env.APPDATA, 'Corvane');
  if (env.USERPROFILE !== undefined) return join(env.USERPROFILE, 'AppData', 'Roaming', 'Corvane');
  if (env.XDG_DATA_HOME && isAbsolute(env.XDG_DATA_HOME)) return join(env.XDG_DATA_HOME, 'Corvane');
  if (env.HOME) return join(env.HOME, '.local', 'share', 'Corvane');
  return null;
}

export function newApiKey() {
  return randomBytes(32).toString('base64url');
}

/** Writes {"api_key": key} to <dir>/.api_key, readable by the user only. */
export function writeApiKey(dir, key) {
  mkdirSync(dir, { recursive: true });
  const file = join(dir, '.api_key');
  const tmp = `${file}.${process.pid}.tmp`;
  writeFileSync(tmp, JSON.stringify({ api_key: key }), { mode: 0o600 });
  renameSync(tmp, file);
  try {
    chmodSync(file, 0o600);
  } catch {
    // not supported everywhere
  }
  return file;
}
