import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, expectToast, filePickers, holdCalls, shellCalls, type Standin, test } from './fixtures.ts';

const calls = async (standin: Standin, method: string, path: string) =>
  (await standin.requests()).filter((r) => r.method === method && r.path === path);

const figure = (page: Page, name: string) => page.locator('.figure').filter({ hasText: name }).locator('dd');

async function openStorage(openApp: (o?: object) => Promise<Page>, options: object = {}): Promise<Page> {
  const page = await openApp({ path: '/database', waitForShell: true, ...options });
  await expect(page.getByRole('tab', { name: 'Storage' })).toHaveAttribute('aria-selected', 'true');
  await expect(figure(page, 'Total entries')).not.toHaveText('—');
  return page;
}

const confirmDialog = (page: Page, title: string) => page.getByRole('alertdialog', { name: title });

test.describe('system page', () => {
  test('the address names the tab; /logs opens the Logs tab', async ({ openApp }) => {
    const page = await openApp({ path: '/logs', waitForShell: true });
    await expect(page).toHaveURL(/\/database\?tab=logs$/);
    await expect(page.getByRole('tab', { name: 'Logs' })).toHaveAttribute('aria-selected', 'true');
    await expect(page.getByRole('heading', { name: 'System Logs' })).toBeVisible();
    await page.getByRole('tab', { name: 'Storage' }).click();
    await expect(page).toHaveURL(/\/database$/);
    await expect(page.getByRole('heading', { name: 'Storage', exact: true })).toBeVisible();
  });

  test('each clean-up asks first, sends its age in days and shows what it did', async ({ openApp, standin }) => {
    const page = await openStorage(openApp);
    const row = (label: string) => page.locator('.cleanup-row').filter({ hasText: label });
    const cache = row('AI answer cache');
    await expect(cache).toContainText('Currently 120 entries.');

    await cache.getByLabel('AI answer cache: older than').fill('1');
    await cache.getByLabel('AI answer cache: unit').selectOption('months');
    await cache.getByRole('button', { name: 'Clean up ai answer cache' }).click();
    const question = confirmDialog(page, 'Clean up ai answer cache?');
    await expect(question).toContainText('This will permanently delete entries older than 30 days. This cannot be undone.');
    await question.getByRole('button', { name: 'Cancel' }).click();
    expect(await calls(standin, 'POST', '/api/settings/database/cleanup/cache'), 'cancelled: nothing sent').toEqual([]);

    await cache.getByRole('button', { name: 'Clean up ai answer cache' }).click();
    await question.getByRole('button', { name: 'Clean up' }).click();
    await expectToast(page, /^Deleted \d+ ai answer cache entries\.$/);
    await expect(cache).not.toContainText('Currently 120 entries.');
    expect((await calls(standin, 'POST', '/api/settings/database/cleanup/cache')).map((c) => c.query)).toEqual(['?days=30']);

    await cache.getByRole('button', { name: 'Clean up ai answer cache' }).click();
    await question.getByRole('button', { name: 'Clean up' }).click();
    await expectToast(page, 'Nothing to clean — no entries older than 30 days.');

    const jobs = row('Job applications');
    await jobs.getByLabel('Job applications: older than').fill('0');
    await jobs.getByLabel('Job applications: older than').blur();
    await expect(jobs.getByLabel('Job applications: older than'), 'raised to at least 1').toHaveValue('1');
    await page.getByRole('button', { name: 'Clean all' }).click();
    const all = confirmDialog(page, 'Clean up all categories?');
    await all.getByRole('button', { name: 'Clean up all' }).click();
    await expectToast(page, /^Deleted \d+ entries across all categories\.$/);
    expect((await calls(standin, 'POST', '/api/settings/database/cleanup/all')).map((c) => c.query)).toEqual([
      '?jobs_days=1&cache_days=30&email_days=180',
    ]);
    // Only the entry of exactly one day is left.
    await expect(row('Job applications')).toContainText('Currently 1 entries.');
  });

  test.describe('with downloads', () => {
    test.use({ acceptDownloads: true });

    test('a plain backup is downloaded as a ZIP and restored from it once, even when the answer is slow', async ({
      openApp,
      standin,
      page,
    }, testInfo) => {
      await openStorage(openApp);
      await page.getByRole('button', { name: 'Download backup' }).click();
      const question = confirmDialog(page, 'Download a plain backup?');
      await expect(question).toContainText('This ZIP is NOT encrypted.');
      const downloading = page.waitForEvent('download');
      await question.getByRole('button', { name: 'Download plain backup' }).click();
      const download = await downloading;
      expect(download.suggestedFilename()).toMatch(/^corvane-backup-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}\.zip$/);
      await expectToast(page, 'Backup downloaded. Keep it private — it holds login cookies.');
      const zip = testInfo.outputPath('backup.zip');
      await download.saveAs(zip);
      expect(readFileSync(zip).subarray(0, 4).toString('latin1')).toBe('PK\u0003\u0004');
      await expect(page.getByText(/^Last export: /)).toBeVisible();

      await page.getByRole('button', { name: 'Clean all' }).click();
      await confirmDialog(page, 'Clean up all categories?').getByRole('button', { name: 'Clean up all' }).click();
      await expectToast(page, /entries across all categories/);
      const before = await figure(page, 'Total entries').textContent();

      // A failing restore is not sent again: a second run would overwrite the first one's safety copies.
      await standin.script({ path: '/api/settings/backup/import', status: 503, detail: 'disk busy' });
      const pickers = filePickers(page);
      const restore = async () => {
        await page.getByRole('button', { name: 'Choose ZIP and restore' }).click();
        await confirmDialog(page, 'Restore from backup?').getByRole('button', { name: 'Choose ZIP and restore' }).click();
        await (await pickers.next()).setFiles(zip);
      };
      await restore();
      await expectToast(page, 'Restore failed: disk busy');
      expect(await calls(standin, 'POST', '/api/settings/backup/import')).toHaveLength(1);

      await restore();
      await expectToast(page, /^Restored database, settings, \d+ cookie files, 1 resume, \d+ browser profiles\.$/);
      await expect(figure(page, 'Total entries')).not.toHaveText(before ?? '');
      expect(await calls(standin, 'POST', '/api/settings/backup/import')).toHaveLength(2);
    });

    test('an encrypted backup refuses a short passphrase, then downloads under its own name and restores with a reload', async ({
      openApp,
      standin,
      page,
    }, testInfo) => {
      // The restore replaces the whole store: never the worker's shared stand-in.
      await openStorage(openApp, { standin });
      await page.getByRole('button', { name: 'Export with passphrase' }).click();
      const form = page.getByRole('form', { name: 'Export encrypted backup' });
      const download = form.getByRole('button', { name: 'Download' });
      await form.getByLabel('Passphrase', { exact: true }).fill('seven77');
      await expect(form.getByRole('alert')).toHaveText('Passphrase must be at least 8 characters.');
      await expect(download).toBeDisabled();
      await form.getByLabel('Passphrase', { exact: true }).fill('eight888');
      await form.getByLabel('Confirm passphrase').fill('eight889');
      await expect(form.getByRole('alert')).toHaveText('Passphrases do not match.');
      await expect(download).toBeDisabled();
      await form.getByLabel('Confirm passphrase').fill('eight888');
      await expect(download).toBeEnabled();
      const downloading = page.waitForEvent('download');
      await download.click();
      const file = await downloading;
      expect(file.suggestedFilename(), 'the name the answer gave').toMatch(/^corvane_backup_.+Z\.cvn$/);
      await expectToast(page, 'Encrypted backup downloaded. Keep your passphrase somewhere safe — it cannot be recovered.');
      const sealed = testInfo.outputPath(file.suggestedFilename());
      await file.saveAs(sealed);
      expect(readFileSync(sealed).subarray(0, 8).toString()).toBe('CVNBAK01');
      await expect(form).toHaveCount(0);

      await page.getByRole('button', { name: 'Choose .cvn and restore' }).click();
      await confirmDialog(page, 'Restore from encrypted backup?').getByRole('button', { name: 'Continue' }).click();
      const restoreForm = page.getByRole('form', { name: 'Restore encrypted backup' });
      const restore = restoreForm.getByRole('button', { name: 'Restore' });
      await expect(restore).toBeDisabled();
      await restoreForm.getByLabel('Backup file').setInputFiles(sealed);
      await restoreForm.getByLabel('Passphrase').fill('wrong-horse');
      await restore.click();
      await expectToast(page, 'Wrong passphrase, or the backup file is damaged.');
      await expect(restoreForm, 'the form stays for another try').toBeVisible();

      await restoreForm.getByLabel('Passphrase').fill('eight888');
      const reloaded = page.waitForEvent('load');
      await restore.click();
      await expectToast(page, 'Backup restored. Reloading…');
      await reloaded;
      await expect(page.getByRole('heading', { name: 'Storage', exact: true })).toBeVisible();
    });
  });

  test('the data folder and the diagnostics file open through the shell', async ({ openApp, standin, context, baseURL }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: baseURL });
    const bridge = { answers: { get_backend_failure_diagnostics: { log_status: 'present', data_dir: '/srv/corvane-data' } } };
    const page = await openStorage(openApp, { bridge });
    await page.getByRole('button', { name: 'Open data folder' }).click();
    await expect.poll(async () => (await shellCalls(page)).filter((c) => c.cmd === 'open_folder')).toEqual([
      { cmd: 'open_folder', args: { path: standin.dataDir } },
    ]);

    await page.getByRole('button', { name: 'Export diagnostics' }).click();
    await expectToast(page, /^Saved corvane-diagnostics-.+\.zip to your Desktop\.$/);
    const card = page.locator('.diagnostics-card');
    await expect(card).toContainText(/2 log files, 0\.0 MB\. Passwords, keys and email addresses were removed\./);
    const path = (await card.locator('.mono-path').textContent()) ?? '';
    expect(readFileSync(path).subarray(0, 2).toString()).toBe('PK');
    await card.getByRole('button', { name: 'Copy path' }).click();
    await expect(card.getByRole('button', { name: 'Copied' })).toBeVisible();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(path);
    await card.getByRole('button', { name: 'Show in folder' }).click();
    await expect
      .poll(async () => (await shellCalls(page)).filter((c) => c.cmd === 'open_folder').at(-1)?.args)
      .toEqual({ path: join(standin.dataDir, 'Desktop') });

    // A path without a folder part opens the data folder the shell names, not the file.
    await standin.setState({ system: { path: 'corvane.db' } });
    await page.getByRole('button', { name: 'Refresh' }).click();
    await expect(page.getByRole('button', { name: 'Refresh' })).toBeEnabled();
    await page.getByRole('button', { name: 'Open data folder' }).click();
    await expect
      .poll(async () => (await shellCalls(page)).filter((c) => c.cmd === 'open_folder').at(-1)?.args)
      .toEqual({ path: '/srv/corvane-data' });
  });

  test('profiles of every board and beyond; a slow trim is waited for', async ({ openApp, standin, page }) => {
    await page.clock.install();
    await openStorage(openApp);
    const table = page.getByRole('table').filter({ hasText: 'Platform' });
    await expect(table.getByRole('row', { name: /chrome-shared/ })).toContainText('845 MB');
    const indeed = table.getByRole('row', { name: /Indeed/ });
    await expect(indeed).toContainText('2.37 GB');
    await expect(indeed).toContainText('Over threshold');
    await expect(table.getByRole('row', { name: /Glassdoor/ })).toContainText('OK');
    await expect(table.getByRole('button', { name: 'Trim now — Dice' })).toBeDisabled();

    const trim = await holdCalls(page, '**/api/settings/profile-maintenance/trim/indeed');
    await indeed.getByRole('button', { name: 'Trim now — Indeed' }).click();
    await expect(indeed.getByRole('button', { name: 'Trimming… — Indeed' })).toBeDisabled();
    await page.clock.fastForward(20_000);
    await trim.release();
    await expectToast(page, 'Indeed: trimmed, freed 1431 MB');
    await expect(indeed).toContainText('1000 MB');
  });

  test('trims of two profiles run side by side, each with its own button and its own outcome', async ({ openApp, standin, page }) => {
    await standin.script({
      path: '/api/settings/profile-maintenance/trim/indeed',
      method: 'POST',
      status: 409,
      detail: 'Indeed browser is running',
    });
    await openStorage(openApp);
    const table = page.getByRole('table').filter({ hasText: 'Platform' });
    const indeed = table.getByRole('row', { name: /Indeed/ });
    const glassdoor = table.getByRole('row', { name: /Glassdoor/ });
    await expect(indeed).toContainText('2.37 GB');
    const indeedTrim = await holdCalls(page, '**/api/settings/profile-maintenance/trim/indeed');
    const glassdoorTrim = await holdCalls(page, '**/api/settings/profile-maintenance/trim/glassdoor');

    await indeed.getByRole('button', { name: 'Trim now — Indeed' }).click();
    await glassdoor.getByRole('button', { name: 'Trim now — Glassdoor' }).click();
    await expect(indeed.getByRole('button', { name: 'Trimming… — Indeed' })).toBeDisabled();
    await expect(glassdoor.getByRole('button', { name: 'Trimming… — Glassdoor' })).toBeDisabled();

    await glassdoorTrim.release();
    await expectToast(page, 'Glassdoor: trimmed, freed 1000 MB');
    await expect(glassdoor.getByRole('button', { name: 'Trim now — Glassdoor' })).toBeEnabled();
    await expect(indeed.getByRole('button', { name: 'Trimming… — Indeed' })).toBeDisabled();

    await indeedTrim.release();
    await expectToast(page, 'Trim failed: Indeed browser is running');
    await expect(indeed.getByRole('button', { name: 'Trim now — Indeed' })).toBeEnabled();
    await expect(indeed).toContainText('2.37 GB');
  });

  test('an empty database shows the empty state and no clean-ups', async ({ openApp, standin }) => {
    await standin.setState({ system: { entries: { jobs: [], cache: [], email: [] }, fixedTables: null } });
    const page = await openApp({ path: '/database', waitForShell: true });
    await expect(page.getByText('Nothing stored yet.')).toBeVisible();
    await expect(page.getByRole('heading', { name: 'Free up space' })).toHaveCount(0);
  });

  test.describe('the log of all boards', () => {
    test.use({ acceptDownloads: true });

    test('recent lines merge with live ones; filter, pause, copy, export and clear', async ({
      openApp,
      standin,
      context,
      baseURL,
      checkA11y,
      screenshots,
      page,
    }) => {
      await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: baseURL });
      // The recent lines come after the socket is open and a live line has arrived.
      const recent = await holdCalls(page, '**/api/logs/recent');
      await openApp({ path: '/logs', waitForShell: true });
      const summary = page.locator('.system-logs .log-count');
      const view = page.getByRole('log', { name: 'Log lines' });
      await standin.pushWhenOpen(
        { type: 'log', level: 'warning', message: 'Proxy answered slowly', platform: 'dice', timestamp: new Date().toISOString() },
        '/ws/logs/all',
      );
      await expect(summary).toHaveText('1 entry • 0 info • 1 warning • 0 errors • live');
      await recent.release();
      await expect(summary).toHaveText('9 entries • 5 info • 3 warnings • 1 error • live');
      await expect(view).toContainText('WARNING [DICE] Proxy answered slowly');
      await expect(view).toContainText('ERROR CAPTCHA challenge not solved after 3 attempts');

      await page.getByLabel('Level').selectOption('warning');
      await expect(view.locator('.log-line')).toHaveCount(3);
      await page.getByLabel('Level').selectOption('error');
      await expect(view.locator('.log-line')).toHaveCount(1);
      await page.getByLabel('Level').selectOption('all');
      await checkA11y();
      await screenshots('system-logs');

      await page.getByRole('button', { name: 'Pause' }).click();
      await expect(summary).toHaveText(/• paused$/);
      await expect.poll(() => standin.push({ type: 'log', message: 'unseen' }, '/ws/logs/all')).toBe(0);
      await page.getByRole('button', { name: 'Resume' }).click();
      await expect(summary).toHaveText(/• live$/);

      await page.getByRole('button', { name: 'Copy' }).click();
      await expectToast(page, 'Logs copied');
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      expect(copied.split('\n')).toHaveLength(9);
      const downloading = page.waitForEvent('download');
      await page.getByRole('button', { name: 'Export' }).click();
      expect((await downloading).suggestedFilename()).toMatch(/^logs-\d{4}-\d\d-\d\d\.log$/);
      await expectToast(page, 'Logs exported');

      await page.getByRole('button', { name: 'Clear' }).click();
      await confirmDialog(page, 'Clear all logs?').getByRole('button', { name: 'Clear' }).click();
      await expectToast(page, 'Logs cleared');
      await expect(page.getByText('Nothing to report.')).toBeVisible();
      expect(await calls(standin, 'DELETE', '/api/logs')).toHaveLength(1);
    });
  });

  test('the Storage tab, checked and pictured in both themes', async ({ openApp, page, checkA11y, screenshots }) => {
    await openStorage(openApp);
    await page.getByText('Developer details').click();
    await expect(page.getByText('These are internal table names')).toBeVisible();
    await page.getByRole('button', { name: 'Export with passphrase' }).click();
    await checkA11y();
    const shots: [string, string][] = [
      ['system-storage', 'Storage'],
      ['system-cleanup', 'Free up space'],
      ['system-profiles', 'Browser profile storage'],
      ['system-backups', 'Backup & restore'],
      ['system-developer', 'Developer details'],
    ];
    for (const [name, heading] of shots) {
      await page.getByText(heading, { exact: true }).first().evaluate((el) => el.scrollIntoView({ block: 'start' }));
      await screenshots(name);
    }
  });
});
