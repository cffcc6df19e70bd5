// @vitest-environment node
// The system page's calls against the stand-in, in process: clean-ups, trims,
// backups that are real ZIP and sealed files, restores that check what they get.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { createSystem } from './src/data/system.mjs';
import { startStandin } from './src/server.mjs';
import { readZip, writeZip } from './src/zip.mjs';
import { caller } from './testing.mjs';

let s;
let dataDir;
const { call, upload } = caller(() => s, 'k');
const uploadBackup = (path, data, fields) => upload(path, data, { name: 'backup', fields });
const tables = async () => (await call('GET', '/api/settings/database/info')).body.database.tables;

beforeAll(async () => {
  dataDir = mkdtempSync(join(tmpdir(), 'corvane-standin-system-'));
  process.env.CORVANE_STANDIN_DESKTOP_DIR = join(dataDir, 'Desktop');
  s = await startStandin({ port: 0, apiKey: 'k', dataDir });
});
afterAll(async () => {
  delete process.env.CORVANE_STANDIN_DESKTOP_DIR;
  await s.close();
  rmSync(dataDir, { recursive: true, force: true });
});
beforeEach(() => {
  s.state.system = createSystem();
});

describe('database figures and clean-ups', () => {
  it('names the database file in the data folder', async () => {
    const { database } = (await call('GET', '/api/settings/database/info')).body;
    expect(database.path).toBe(join(dataDir, 'corvane.db'));
    expect(database.modified).toMatch(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
    expect(database.tables).toMatchObject({ jobs_to_apply: 240, ai_question_cache: 120, email_responses: 16, sqlite_stat1: -1 });
  });

  it('deletes the entries older than the days given, once', async () => {
    const first = await call('POST', '/api/settings/database/cleanup/cache?days=30', {});
    expect(first.body.deleted).toBeGreaterThan(0);
    expect((await tables()).ai_question_cache).toBe(120 - first.body.deleted);
    expect((await call('POST', '/api/settings/database/cleanup/cache?days=30', {})).body.deleted).toBe(0);
    const all = await call('POST', '/api/settings/database/cleanup/all?jobs_days=180&cache_days=1&email_days=180', {});
    const left = await tables();
    expect(all.body.total_deleted).toBe(240 + 120 + 16 - left.jobs_to_apply - left.ai_question_cache - left.email_responses - first.body.deleted);
  });

  it.each([
    ['/api/settings/database/cleanup/jobs?days=0', 422],
    ['/api/settings/database/cleanup/jobs?days=2.5', 422],
    ['/api/settings/database/cleanup/jobs', 422],
    ['/api/settings/database/cleanup/all?jobs_days=1&cache_days=1', 422],
    ['/api/settings/database/cleanup/profiles?days=3', 404],
  ])('%s answers %i', async (path, status) => {
    expect((await call('POST', path, {})).status).toBe(status);
  });

  it('trims a profile down to the target', async () => {
    expect((await call('POST', '/api/settings/profile-maintenance/trim/indeed')).body.freed_mb).toBeCloseTo(1431.4);
    expect((await call('GET', '/api/settings/profile-maintenance/sizes')).body.sizes_mb.indeed).toBe(1000);
    expect((await call('POST', '/api/settings/profile-maintenance/trim/ziprecruiter')).body.freed_mb).toBe(0);
    expect((await call('POST', '/api/settings/profile-maintenance/trim/nowhere')).status).toBe(404);
  });
});

describe('backups', () => {
  it('a plain backup is a ZIP whose restore brings the data back and reports what it restored', async () => {
    const backup = await call('GET', '/api/settings/backup/export?confirm_unencrypted=true');
    expect(backup.headers.get('content-disposition')).toMatch(/^attachment; filename="corvane-backup-.+\.zip"$/);
    const files = readZip(backup.data);
    expect([...files.keys()]).toEqual(expect.arrayContaining(['manifest.json', 'corvane.db', 'config.json', 'auth_cookies/linkedin.json']));
    expect(files.has('keys/encryption.key')).toBe(false);

    await call('POST', '/api/settings/database/cleanup/all?jobs_days=1&cache_days=1&email_days=1', {});
    expect((await tables()).jobs_to_apply).toBeLessThan(240);
    const restored = await uploadBackup('/api/settings/backup/import', backup.data);
    expect(restored.status).toBe(200);
    expect(restored.body.restored).toMatchObject({
      database: true,
      config: true,
      resumes: ['jordan-avery-general.pdf'],
      encryption_key: false,
      api_key: false,
    });
    expect(restored.body.restored.auth_cookies).toContain('linkedin.json');
    expect((await tables()).jobs_to_apply).toBe(240);
  });

  it('refuses without the unencrypted confirmation', async () => {
    expect((await call('GET', '/api/settings/backup/export')).status).toBe(400);
  });

  it.each([
    ['not a ZIP at all', Buffer.from('hello')],
    ['a ZIP of something else', writeZip([{ name: 'notes.txt', data: 'hi' }])],
    ['a ZIP with a damaged entry', (() => {
      const zip = writeZip([{ name: 'manifest.json', data: JSON.stringify({ product: 'corvane', snapshot: {} }) }]);
      zip[30 + 'manifest.json'.length + 2] ^= 0xff; // inside the packed data
      return zip;
    })()],
  ])('a restore of %s is refused with 422', async (_name, file) => {
    expect((await uploadBackup('/api/settings/backup/import', file)).status).toBe(422);
  });

  it('an encrypted backup opens only with its passphrase', async () => {
    expect((await call('POST', '/api/settings/backup/export-encrypted', { passphrase: 'short', include_keys: true })).status).toBe(422);
    const sealed = await call('POST', '/api/settings/backup/export-encrypted', { passphrase: 'correct horse', include_keys: true });
    expect(sealed.headers.get('content-disposition')).toMatch(/filename="corvane_backup_.+Z\.cvn"/);
    expect(sealed.data.subarray(0, 8).toString()).toBe('CVNBAK01');
    expect(sealed.data.includes(Buffer.from('manifest.json'))).toBe(false);

    expect((await uploadBackup('/api/settings/backup/import-encrypted', sealed.data, { passphrase: 'wrong horse' })).status).toBe(400);
    expect((await uploadBackup('/api/settings/backup/import-encrypted', Buffer.from('plain'), { passphrase: 'correct horse' })).status).toBe(422);
    const restored = await uploadBackup('/api/settings/backup/import-encrypted', sealed.data, { passphrase: 'correct horse' });
    expect(restored.body.restored).toMatchObject({ database: true, encryption_key: true, api_key: true });
  });
});

describe('diagnostics and the log', () => {
  it('the diagnostics file lands where the answer says', async () => {
    const { body } = await call('POST', '/api/logs/export-diagnostics', {});
    expect(body.folder).toBe(join(dataDir, 'Desktop'));
    expect(body.path).toBe(join(body.folder, body.filename));
    const zip = readFileSync(body.path);
    expect(zip.length).toBe(body.size_bytes);
    expect([...readZip(zip).keys()].filter((n) => n.startsWith('logs/'))).toHaveLength(body.file_count);
  });

  it('keeps what happened until it is cleared', async () => {
    await call('POST', '/api/settings/profile-maintenance/trim/indeed');
    const { logs } = (await call('GET', '/api/logs/recent')).body;
    expect(logs.at(-1)).toMatchObject({ level: 'info', platform: 'indeed', message: 'Trimmed the browser profile, freed 1431 MB' });
    await call('DELETE', '/api/logs');
    expect((await call('GET', '/api/logs/recent')).body.logs).toEqual([]);
  });
});
