// The system page: database figures, clean-ups, browser-profile trimming,
// plain and encrypted backups and their restores, the diagnostics export and
// the all-boards log.
import { createCipheriv, createDecipheriv, randomBytes, scryptSync } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import { homedir } from 'node:os';
import { join } from 'node:path';
import { CLEANUP_TABLES, createSystem } from '../data/system.mjs';
import { readMultipart } from '../multipart.mjs';
import { HttpError, RawBody } from '../router.mjs';
import { readZip, writeZip } from '../zip.mjs';

const APP_VERSION = '0.1.101';
const MIN_PASSPHRASE = 8;
const MAX_LOG_ENTRIES = 2000;
/** Encrypted backup: magic, scrypt salt, GCM nonce and tag, then the sealed ZIP. */
const MAGIC = Buffer.from('CVNBAK01');
const SALT_BYTES = 16;
const IV_BYTES = 12;
const TAG_BYTES = 16;

const pad = (n) => String(n).padStart(2, '0');
const localStamp = (d) =>
  `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`;
const fileStamp = (d) => d.toISOString().replace(/[:.]/g, '-');

function humanSize(bytes) {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1024 / 1024).toFixed(1)} MB`;
}

function days(query, name) {
  const text = query.get(name);
  const n = Number(text);
  if (text === null || !/^\d+$/.test(text) || n < 1) throw new HttpError(422, `${name} must be a whole number of days, at least 1`);
  return n;
}

function sealKey(passphrase, salt) {
  return scryptSync(passphrase, salt, 32);
}

function encrypt(zip, passphrase) {
  const salt = randomBytes(SALT_BYTES);
  const iv = randomBytes(IV_BYTES);
  const cipher = createCipheriv('aes-256-gcm', sealKey(passphrase, salt), iv);
  cipher.setAAD(MAGIC);
  const sealed = Buffer.concat([cipher.update(zip), cipher.final()]);
  return Buffer.concat([MAGIC, salt, iv, cipher.getAuthTag(), sealed]);
}

function decrypt(file, passphrase) {
  const head = MAGIC.length + SALT_BYTES + IV_BYTES + TAG_BYTES;
  if (file.length <= head || !file.subarray(0, MAGIC.length).equals(MAGIC)) {
    throw new HttpError(422, 'This is not an encrypted Corvane backup (.cvn).');
  }
  let at = MAGIC.length;
  const salt = file.subarray(at, (at += SALT_BYTES));
  const iv = file.subarray(at, (at += IV_BYTES));
  const tag = file.subarray(at, (at += TAG_BYTES));
  try {
    const decipher = createDecipheriv('aes-256-gcm', sealKey(passphrase, salt), iv);
    decipher.setAAD(MAGIC);
    decipher.setAuthTag(tag);
    return Buffer.concat([decipher.update(file.subarray(at)), decipher.final()]);
  } catch {
    throw new HttpError(400, 'Wrong passphrase, or the backup file is damaged.');
  }
}

function checkPassphrase(passphrase) {
  if (typeof passphrase !== 'string' || passphrase.length < MIN_PASSPHRASE) {
    throw new HttpError(422, `Passphrase must be at least ${MIN_PASSPHRASE} characters.`);
  }
  return passphrase;
}

export function register(router, state, { dataDir, desktopDir, push }) {
  state.system ??= createSystem();
  const sys = () => state.system;

  const tables = () => {
    const s = sys();
    const counts = { ...s.fixedTables };
    for (const [category, table] of Object.entries(CLEANUP_TABLES)) counts[table] = s.entries[category].length;
    return counts;
  };
  const touch = () => {
    sys().modified = new Date();
  };

  // Every line goes to the recent log and to the open all-boards sockets.
  const log = (level, message, platform = null) => {
    const entry = { timestamp: new Date().toISOString(), level, message, platform };
    const logs = sys().logs;
    logs.push(entry);
    if (logs.length > MAX_LOG_ENTRIES) logs.splice(0, logs.length - MAX_LOG_ENTRIES);
    push('/ws/logs/all', { type: 'log', ...entry });
  };

  router.get('/api/settings/database/info', () => {
    const counts = tables();
    const rows = Object.values(counts).reduce((n, c) => n + Math.max(0, c), 0);
    const size = 2_621_440 + rows * 740;
    return {
      database: {
        path: sys().path ?? (dataDir ? join(dataDir, 'corvane.db') : 'corvane.db'),
        size_bytes: size,
        size_human: humanSize(size),
        modified: localStamp(sys().modified),
        tables: counts,
      },
    };
  });

  const cleanup = (category, olderThan) => {
    const before = sys().entries[category];
    sys().entries[category] = before.filter((age) => age <= olderThan);
    return before.length - sys().entries[category].length;
  };

  // The literal path first: it is not a category.
  router.post('/api/settings/database/cleanup/all', ({ query }) => {
    const limits = { jobs: days(query, 'jobs_days'), cache: days(query, 'cache_days'), email: days(query, 'email_days') };
    let total = 0;
    for (const [category, olderThan] of Object.entries(limits)) total += cleanup(category, olderThan);
    if (total > 0) touch();
    log('info', `Cleanup removed ${total} entries across all categories`);
    return { success: true, total_deleted: total };
  });

  router.post('/api/settings/database/cleanup/{category}', ({ params, query }) => {
    if (!Object.hasOwn(CLEANUP_TABLES, params.category)) throw new HttpError(404, `Unknown cleanup category: ${params.category}`);
    const deleted = cleanup(params.category, days(query, 'days'));
    if (deleted > 0) touch();
    log('info', `Cleanup removed ${deleted} ${params.category} entries`);
    return { success: true, deleted };
  });

  router.get('/api/settings/profile-maintenance/sizes', () => structuredClone(sys().profiles));

  router.post('/api/settings/profile-maintenance/trim/{slug}', ({ params }) => {
    const p = sys().profiles;
    if (!Object.hasOwn(p.sizes_mb, params.slug) && !state.boards[params.slug]) {
      throw new HttpError(404, `No browser profile for ${params.slug}`);
    }
    const size = p.sizes_mb[params.slug] ?? 0;
    const freed = size > p.target_mb ? size - p.target_mb : 0;
    p.sizes_mb[params.slug] = Math.round((size - freed) * 10) / 10;
    log('info', `Trimmed the browser profile, freed ${Math.round(freed)} MB`, params.slug);
    return { success: true, freed_mb: freed };
  });

  // Backups: what the ZIP holds, and what a restore takes back from it.
  const signedIn = () => Object.entries(state.boards).filter(([, b]) => b.cookies_available).map(([slug]) => slug);
  const backupZip = ({ includeKeys }) => {
    const s = sys();
    const snapshot = { entries: s.entries, fixedTables: s.fixedTables, profiles: s.profiles };
    const entries = [
      { name: 'manifest.json', data: JSON.stringify({ product: 'corvane', app_version: APP_VERSION, created_at: new Date().toISOString(), snapshot }) },
      { name: 'corvane.db', data: Buffer.concat([Buffer.from('SQLite format 3\0'), Buffer.alloc(4080)]) },
      { name: 'config.json', data: JSON.stringify({ ...state.settings, ai: { ...state.settings.ai, api_keys_set: {} } }, null, 2) },
      ...signedIn().map((slug) => ({ name: `auth_cookies/${slug}.json`, data: JSON.stringify({ platform: slug, cookies: [] }) })),
      { name: 'resumes/jordan-avery-general.pdf', data: '%PDF-1.4\n%%EOF\n' },
      ...Object.keys(s.profiles.sizes_mb).map((slug) => ({ name: `browser_profiles/${slug}/Preferences`, data: '{}' })),
    ];
    if (includeKeys) {
      entries.push({ name: 'keys/encryption.key', data: randomBytes(32) }, { name: 'keys/api_key', data: randomBytes(24).toString('base64url') });
    }
    return writeZip(entries);
  };

  const restoreFrom = (zip) => {
    const files = readZip(zip);
    let manifest;
    try {
      manifest = JSON.parse(files.get('manifest.json')?.toString('utf8') ?? '');
    } catch {
      manifest = null;
    }
    if (manifest?.product !== 'corvane' || !manifest.snapshot) throw new HttpError(422, 'This ZIP is not a Corvane backup.');
    const { entries, fixedTables, profiles } = manifest.snapshot;
    if (entries && fixedTables && profiles) Object.assign(sys(), structuredClone({ entries, fixedTables, profiles }));
    touch();
    const names = [...files.keys()];
    const under = (folder) =>
      [...new Set(names.filter((n) => n.startsWith(`${folder}/`)).map((n) => n.slice(folder.length + 1).split('/')[0]))];
    const restored = {
      database: files.has('corvane.db'),
      config: files.has('config.json'),
      auth_cookies: under('auth_cookies'),
      resumes: under('resumes'),
      browser_profiles: under('browser_profiles'),
      encryption_key: files.has('keys/encryption.key'),
      api_key: files.has('keys/api_key'),
    };
    log('info', 'Backup restored; the previous files were kept as *_pre_restore_* copies');
    return { success: true, restored };
  };

  const attachment = (name, type) => ({ 'Content-Type': type, 'Content-Disposition': `attachment; filename="${name}"` });

  router.get('/api/settings/backup/export', ({ query }) => {
    if (query.get('confirm_unencrypted') !== 'true') throw new HttpError(400, 'A plain backup needs confirm_unencrypted=true');
    log('info', 'Plain backup exported');
    return new RawBody(backupZip({ includeKeys: false }), attachment(`corvane-backup-${fileStamp(new Date())}.zip`, 'application/zip'));
  });

  router.post('/api/settings/backup/import', ({ req, body }) => {
    const { files } = readMultipart(req, body);
    if (!files.file) throw new HttpError(422, 'Attach the backup as the part "file"');
    return restoreFrom(files.file.data);
  });

  router.post('/api/settings/backup/export-encrypted', ({ body }) => {
    if (!body || typeof body !== 'object' || Array.isArray(body)) throw new HttpError(422, 'Expected a JSON object');
    const passphrase = checkPassphrase(body.passphrase);
    const sealed = encrypt(backupZip({ includeKeys: body.include_keys === true }), passphrase);
    log('info', 'Encrypted backup exported');
    return new RawBody(sealed, attachment(`corvane_backup_${fileStamp(new Date())}.cvn`, 'application/octet-stream'));
  });

  router.post('/api/settings/backup/import-encrypted', ({ req, body }) => {
    const { fields, files } = readMultipart(req, body);
    if (!files.file) throw new HttpError(422, 'Attach the backup as the part "file"');
    return restoreFrom(decrypt(files.file.data, checkPassphrase(fields.passphrase)));
  });

  // The diagnostics file lands on the Desktop (a folder of the test's own in tests).
  router.post('/api/logs/export-diagnostics', () => {
    const folder = desktopDir ?? (process.env.CORVANE_STANDIN_DESKTOP_DIR || join(homedir(), 'Desktop'));
    const filename = `corvane-diagnostics-${fileStamp(new Date())}.zip`;
    const lines = sys().logs.map((e) => `[${e.timestamp}] ${String(e.level).toUpperCase()}: ${e.message}`);
    const zip = writeZip([
      { name: 'logs/backend.log', data: `${lines.join('\n')}\n` },
      { name: 'logs/standin.log', data: `stand-in ${APP_VERSION}: diagnostics requested\n` },
      { name: 'system.txt', data: `Corvane ${APP_VERSION}\n${process.platform} ${process.arch}\n` },
    ]);
    try {
      mkdirSync(folder, { recursive: true });
      writeFileSync(join(folder, filename), zip);
    } catch (err) {
      throw new HttpError(409, `Couldn't write to ${folder}: ${err.message}`);
    }
    return { filename, path: join(folder, filename), folder, file_count: 2, size_bytes: zip.length };
  });

  router.get('/api/logs/recent', () => ({ logs: structuredClone(sys().logs) }));
  router.delete('/api/logs', () => {
    sys().logs = [];
    return { success: true };
  });
}
