import { describe, expect, it } from 'vitest';
import {
  ageDays,
  canExportEncrypted,
  cleanupAllResult,
  cleanupQuestion,
  cleanupResult,
  countOf,
  databaseFolder,
  DATA_GROUPS,
  developerRows,
  diagnosticsSummary,
  encryptedBackupName,
  fileNameFromDisposition,
  lastChange,
  passphraseProblem,
  plainBackupName,
  profileRows,
  profileSizeText,
  profileStatus,
  readDatabaseInfo,
  readProfileSizes,
  restoreText,
  totalEntries,
} from './storage';
import { initialTab, tabAddress } from './tabs';

describe('database figures', () => {
  const info = readDatabaseInfo({
    database: { path: '/d/corvane.db', tables: { jobs_to_apply: 240, ai_question_cache: 12, manual_qa_sessions: -1, sqlite_stat1: -1, bogus: 'x' } },
  });

  it('reads the answer with its defaults, dropping counts that are not numbers', () => {
    expect(info).toEqual({
      path: '/d/corvane.db',
      sizeBytes: 0,
      sizeHuman: '0 B',
      modified: '',
      tables: { jobs_to_apply: 240, ai_question_cache: 12, manual_qa_sessions: -1, sqlite_stat1: -1 },
    });
  });

  it('counts a group and the total with uncountable tables as 0', () => {
    expect(countOf(info.tables, DATA_GROUPS[1].tables)).toBe(12);
    expect(totalEntries(info.tables)).toBe(252);
  });

  it.each([
    ['2026-05-02 14:12:09', { date: '2026-05-02', time: '14:12:09' }],
    ['2026-05-02', { date: '2026-05-02', time: '' }],
    ['', { date: '—', time: '' }],
  ])('last change of %j', (modified, parts) => {
    expect(lastChange(modified)).toEqual(parts);
  });

  it('lists every table largest first, uncountable ones as a dash', () => {
    expect(developerRows({ a: 3, b: -1, c: 1200 })).toEqual([
      { name: 'c', count: (1200).toLocaleString() },
      { name: 'a', count: '3' },
      { name: 'b', count: '—' },
    ]);
  });
});

describe('the folder "Open data folder" opens', () => {
  it.each([
    ['/home/j/.local/share/Corvane/corvane.db', null, '/home/j/.local/share/Corvane'],
    ['C:\\Users\\j\\AppData\\Roaming\\Corvane\\corvane.db', null, 'C:\\Users\\j\\AppData\\Roaming\\Corvane'],
    ['C:/data/x\\corvane.db', null, 'C:/data/x'],
    ['corvane.db', '/home/j/.local/share/Corvane', '/home/j/.local/share/Corvane'],
    ['corvane.db', null, null],
    ['C:\\corvane.db', null, 'C:\\'],
    ['D:/corvane.db', null, 'D:/'],
    ['/corvane.db', null, '/'],
  ])('%s (shell data folder %s) → %s', (path, dataDir, folder) => {
    expect(databaseFolder(path, dataDir)).toBe(folder);
  });
});

describe('clean-ups', () => {
  it.each([
    [{ amount: '2', unit: 'months' }, 60],
    [{ amount: '3', unit: 'weeks' }, 21],
    [{ amount: '0', unit: 'days' }, 1],
    [{ amount: 'x', unit: 'weeks' }, 7],
    [{ amount: '', unit: 'days' }, 1],
    [{ amount: '1.6', unit: 'days' }, 2],
    [{ amount: '-5', unit: 'months' }, 30],
  ] as const)('%j is %i days', (age, days) => {
    expect(ageDays(age)).toBe(days);
  });

  it('asks in the category’s own words', () => {
    expect(cleanupQuestion('AI answer cache', 1)).toMatchObject({
      title: 'Clean up ai answer cache?',
      message: 'This will permanently delete entries older than 1 day. This cannot be undone.',
      confirmLabel: 'Clean up',
      isDangerous: true,
    });
  });

  it.each([
    [1, 30, { type: 'success', text: 'Deleted 1 job applications entry.' }],
    [12, 30, { type: 'success', text: 'Deleted 12 job applications entries.' }],
    [0, 1, { type: 'info', text: 'Nothing to clean — no entries older than 1 day.' }],
    [0, 180, { type: 'info', text: 'Nothing to clean — no entries older than 180 days.' }],
  ])('%i deleted after %i days', (deleted, days, result) => {
    expect(cleanupResult('Job applications', deleted, days)).toEqual(result);
  });

  it('all categories', () => {
    expect(cleanupAllResult(7)).toBe('Deleted 7 entries across all categories.');
    expect(cleanupAllResult(0)).toBe('Nothing to clean — all categories already trim.');
  });
});

describe('browser profiles', () => {
  it('lists the boards, then profiles of boards outside the list', () => {
    expect(profileRows(['indeed', 'dice'], { dice: 10, 'chrome-shared': 5, indeed: 2 })).toEqual(['indeed', 'dice', 'chrome-shared']);
    expect(profileRows([], { dice: 10 })).toEqual(['dice']);
  });

  it.each([
    [0, '—'],
    [-3, '—'],
    [512.7, '512 MB'],
    [1023.9, '1023 MB'],
    [1024, '1.00 GB'],
    [2431.4, '2.37 GB'],
  ])('%d MB shows as %s', (mb, text) => {
    expect(profileSizeText(mb)).toBe(text);
  });

  it.each([
    [2000, 'OK'],
    [2001, 'Over threshold'],
  ])('%i MB against 2000', (mb, status) => {
    expect(profileStatus(mb, 2000)).toBe(status);
  });

  it('takes the defaults for a threshold and target it cannot read', () => {
    expect(readProfileSizes({ sizes_mb: { indeed: 3, dice: 'big' } })).toEqual({ thresholdMb: 2000, targetMb: 1000, sizesMb: { indeed: 3 } });
  });
});

describe('backups', () => {
  it.each([
    [{ database: true, auth_cookies: ['a', 'b'], resumes: ['r'] }, 'Restored database, 2 cookie files, 1 resume.'],
    [
      { database: true, config: true, auth_cookies: ['a'], resumes: ['r', 's'], browser_profiles: ['x'], encryption_key: true, api_key: true },
      'Restored database, settings, 1 cookie file, 2 resumes, 1 browser profile, encryption key, API key.',
    ],
    [{ database: false, auth_cookies: [], resumes: 'lots' }, 'Restore finished.'],
    [{}, 'Restore finished.'],
    [undefined, 'Restore finished.'],
  ])('the report %j', (report, text) => {
    expect(restoreText(report)).toBe(text);
  });

  const now = new Date('2026-05-09T14:03:07.123Z');
  it('names the files with the UTC stamp: the plain one without its Z', () => {
    expect(plainBackupName(now)).toBe('corvane-backup-2026-05-09T14-03-07-123.zip');
    expect(encryptedBackupName(now)).toBe('corvane_backup_2026-05-09T14-03-07-123Z.cvn');
  });

  it.each([
    ['attachment; filename="corvane_backup_1.cvn"', 'corvane_backup_1.cvn'],
    ['attachment; FILENAME=plain.cvn', 'plain.cvn'],
    ['attachment; filename=plain.cvn; size=3', 'plain.cvn'],
    ['attachment; filename="say \\"hi\\".cvn"', 'say "hi".cvn'],
    ["attachment; filename=\"fallback.cvn\"; filename*=UTF-8''r%C3%A9sum%C3%A9%20backup.cvn", 'résumé backup.cvn'],
    ["attachment; filename*=utf-8'en'only%20star.cvn", 'only star.cvn'],
    ["attachment; filename*=UTF-8''bad%E0%A4%A.cvn; filename=\"ok.cvn\"", 'ok.cvn'],
    ['attachment; filename="../../evil.cvn"', 'evil.cvn'],
    ['attachment', null],
    [null, null],
  ])('Content-Disposition %j', (header, name) => {
    expect(fileNameFromDisposition(header)).toBe(name);
  });

  it.each([
    ['', '', null, false],
    ['1234567', '', 'Passphrase must be at least 8 characters.', false],
    ['12345678', '', null, false],
    ['12345678', '1234567', 'Passphrases do not match.', false],
    ['12345678', '12345678', null, true],
  ])('passphrase %j confirmed %j', (passphrase, confirmation, problem, ok) => {
    expect(passphraseProblem(passphrase, confirmation)).toBe(problem);
    expect(canExportEncrypted(passphrase, confirmation)).toBe(ok);
  });

  it('sums up a diagnostics file', () => {
    expect(diagnosticsSummary({ filename: 'd.zip', path: '/x/d.zip', folder: '/x', fileCount: 1, sizeBytes: 1572864 })).toBe(
      '1 log file, 1.5 MB. Passwords, keys and email addresses were removed. Attach it to your message to us.',
    );
  });
});

describe('tabs', () => {
  it.each([
    ['/database', '', 'storage'],
    ['/logs', '', 'logs'],
    ['/logs', '?tab=storage', 'storage'],
    ['/database', '?tab=logs', 'logs'],
    ['/database', '?tab=nope', 'storage'],
  ])('%s%s opens %s', (path, search, tab) => {
    expect(initialTab(path, search)).toBe(tab);
  });

  it('names the tab in the address', () => {
    expect([tabAddress('storage'), tabAddress('logs')]).toEqual(['/database', '/database?tab=logs']);
  });
});
