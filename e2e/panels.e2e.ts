import type { Page } from '@playwright/test';
import { expect, expectToast, nextFrames, shellCalls, type Standin, test } from './fixtures.ts';

const banner = (page: Page, name: string) => page.getByRole('region', { name, exact: true });

/** Every machine banner of the dashboard shows. */
async function troubledMachine(standin: Standin) {
  await standin.setState({
    machine: {
      browserCheck: { available: false, hint: 'Install it for every user of this computer.' },
      capacity: { max_contexts: 2, tier_cap: 4, effective_cap: 2, limited_by: 'memory', available_gb: 2.3 },
      proxyNeeded: ['indeed', 'ziprecruiter'],
    },
    boardConfig: { proxy: { enabled: false } },
  });
}

const salaryItem = {
  key: 'desired_salary_range',
  label: 'Desired salary range',
  fix_where: 'Your background → Preferences',
  fix_tab: 'preferences',
  count: 3,
  platforms: ['linkedin', 'ziprecruiter'],
  examples: [
    { title: 'Backend Engineer', company: 'Northwind Labs', platform: 'linkedin', url: 'https://jobs.example.com/1' },
    { title: 'Data Engineer', company: '', platform: 'ziprecruiter', url: 'javascript:alert(1)' },
  ],
};
const clearanceItem = { key: 'clearance', label: 'Security clearance level', fix_where: 'Preferences', count: 1, retryable: false, platforms: [], examples: [] };

const healthEntries = [
  { platform: 'linkedin', status: 'degraded', message: null, eta: '2026-05-01T15:30:00', updated_at: '2026-05-01T10:00:00Z' },
  { platform: 'dice', status: 'paused', message: 'Dice changed its apply form; we are patching it.', updated_at: '2026-05-01T09:00:00Z' },
  { platform: 'indeed', status: 'ok', message: 'All good', updated_at: '2026-05-01T09:00:00Z' },
  { platform: 'monster', status: 'unknown', updated_at: '2026-05-01T08:00:00Z' },
  { platform: 7, status: 'paused' },
];

test('the dashboard shows each machine banner; the browser one closes for the session', async ({ openApp, standin, checkA11y }) => {
  await troubledMachine(standin);
  const page = await openApp({ waitForShell: true, bridge: { answers: { 'plugin:opener|open_url': null } } });

  const browser = banner(page, 'Browser required');
  await expect(browser).toContainText('Google Chrome is required to run applications — install it from https://www.google.com/chrome/.');
  await expect(browser).toContainText('Install it for every user of this computer.');
  await expect(banner(page, 'Browser capacity')).toContainText(
    'You can run 2 platforms at once right now.Your machine has 2.3 GB free and each browser needs about 1.2 GB.',
  );
  const blocked = banner(page, 'Blocked by a bot check');
  await expect(blocked).toContainText('Indeed and ZipRecruiter are being blocked by a Cloudflare check.');
  await expect(blocked).toContainText('only these sites need one');
  await checkA11y();

  // The guide opens in the user's browser; Settings in the window.
  await blocked.getByRole('link', { name: "What's a proxy & how to set one up →" }).click();
  await expect.poll(async () => (await shellCalls(page)).filter((c) => c.cmd === 'plugin:opener|open_url').map((c) => c.args)).toEqual([
    { url: expect.stringMatching(/\/proxy-setup\/$/) },
  ]);

  await browser.getByRole('button', { name: 'Dismiss Chrome requirement banner' }).click();
  await expect(browser).toHaveCount(0);
  await page.reload();
  await expect(blocked).toBeVisible();
  await expect(banner(page, 'Browser required')).toHaveCount(0);

  // With a proxy on, no bot-check banner; Settings is one press away otherwise.
  await blocked.getByRole('button', { name: 'Enter proxy in Settings' }).click();
  await expect(page).toHaveURL(/\/settings$/);
});

test('with the proxy settings loading or failed, the bot-check banner names the blocked boards and advises nothing about a proxy', async ({
  openApp,
  standin,
  checkA11y,
  screenshots,
}) => {
  await troubledMachine(standin);
  // Held first, then failed.
  await standin.script({ path: '/api/settings/proxy', method: 'GET', hold: true, status: 409, detail: 'Settings are locked', count: -1 });
  const page = await openApp({ waitForShell: true });
  const blocked = banner(page, 'Blocked by a bot check');
  await expect(blocked).toContainText('Indeed and ZipRecruiter are being blocked by a Cloudflare check.');
  await expect(blocked.getByRole('status', { name: 'Loading your proxy settings' })).toBeVisible();
  await expect(blocked).not.toContainText('only these sites need one');
  await expect(blocked.getByRole('button', { name: 'Enter proxy in Settings' })).toHaveCount(0);
  await screenshots('bot-check-proxy-waiting', { element: blocked });

  await standin.release('/api/settings/proxy');
  await expect(blocked.locator('[data-read-state="failed"]')).toHaveAttribute('title', "Couldn't load your proxy settings: Settings are locked");
  await expect(blocked).not.toContainText('only these sites need one');
  await expect(blocked.getByRole('button', { name: 'Enter proxy in Settings' })).toHaveCount(0);
  await checkA11y();
  await screenshots('bot-check-proxy-failed', { element: blocked });

  await standin.control('reset', {});
  await blocked.getByRole('button', { name: 'Try again' }).click();
  await expect(blocked).toContainText('only these sites need one');
  await expect(blocked.getByRole('button', { name: 'Enter proxy in Settings' })).toBeVisible();
});

test('a board sign-in page shows the browser banner too', async ({ openApp, standin }) => {
  await troubledMachine(standin);
  const page = await openApp({ path: '/platforms/dice/auth', waitForShell: true });
  await expect(banner(page, 'Browser required')).toBeVisible();
});

test('health banners from the hosted feed stand above every page and close for the session', async ({
  page: firstPage,
  openApp,
  healthFeed,
  checkA11y,
  screenshots,
  standin,
}) => {
  healthFeed.answer({ platforms: healthEntries });
  await troubledMachine(standin);
  await firstPage.clock.install();
  const page = await openApp({ waitForShell: true });

  const linkedin = banner(page, 'LinkedIn platform status: Degraded');
  await expect(linkedin).toContainText('LinkedIn · Degraded');
  await expect(linkedin).toContainText(/Some applies may fail on this platform — others are unaffected\. ETA May 1, 3:30\sPM\./);
  await expect(banner(page, 'Dice platform status: Paused')).toContainText('Dice changed its apply form; we are patching it.');
  await expect(banner(page, 'Monster platform status: Investigating')).toContainText("We're investigating an issue with this platform.");
  await expect(page.locator('.health-banners .banner')).toHaveCount(3);

  // Everything the dashboard has to say at once: health, machine, missing info and the answer check.
  await standin.script({ path: '/api/answer-review', count: -1, body: { counts: { wrong: 1, check: 2 }, status: { running: false } } });
  await page.reload();
  await expect(page.getByRole('heading', { name: '3 answers to check' })).toBeVisible();
  await expect(page.getByRole('heading', { name: /failed on something only you can give/ })).toBeVisible();
  await checkA11y();
  await screenshots('dashboard-panels');
  await page.getByText('Missing info', { exact: true }).evaluate((el) => el.scrollIntoView({ block: 'start' }));
  await screenshots('dashboard-blockers');

  await linkedin.getByRole('button', { name: 'Dismiss LinkedIn status banner' }).click();
  await expect(linkedin).toHaveCount(0);
  await page.getByRole('link', { name: 'Scheduling' }).click();
  await expect(page.getByRole('heading', { name: 'Scheduling' })).toBeVisible();
  await expect(banner(page, 'Dice platform status: Paused')).toBeVisible();
  await expect(linkedin).toHaveCount(0);

  // A later answer for the same board is a new banner; the window coming back asks again once a minute has gone.
  healthFeed.answer({ platforms: [{ ...healthEntries[0], updated_at: '2026-05-01T11:00:00Z' }] });
  const asked = healthFeed.requests();
  await page.clock.fastForward(61_000);
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await expect.poll(() => healthFeed.requests()).toBeGreaterThan(asked);
  await expect(linkedin).toBeVisible();
  await expect(banner(page, 'Dice platform status: Paused')).toHaveCount(0);

  // A failing feed shows nothing.
  healthFeed.answer({ detail: 'down' }, 503);
  await page.reload();
  await expect.poll(() => healthFeed.requests()).toBeGreaterThan(asked + 1);
  await nextFrames(page);
  await expect(page.locator('.health-banners')).toBeHidden();
});

test('missing info: hidden until it costs more, retried, and its examples opened in the browser', async ({ openApp, standin }) => {
  await standin.setState({ missingInfo: { items: [salaryItem, clearanceItem], profile_gaps: [] } });
  const page = await openApp({ waitForShell: true, bridge: { answers: { 'plugin:opener|open_url': null } } });
  const panel = page.getByRole('region', { name: /failed on something only you can give/ });
  await expect(panel.getByRole('heading')).toHaveText('4 applications failed on something only you can give');
  const salary = panel.getByRole('listitem').filter({ hasText: 'Desired salary range' });
  await expect(salary).toContainText('cost 3 applications · LinkedIn, ZipRecruiter');
  await expect(salary).toContainText('e.g. Backend Engineer at Northwind Labs (LinkedIn); Data Engineer (ZipRecruiter) and 1 more');
  await expect(panel.getByRole('button', { name: 'Retry these 1' })).toHaveCount(0);

  // Only web and mail addresses become links; they open in the user's browser.
  await expect(salary.getByRole('link', { name: 'Data Engineer' })).toHaveCount(0);
  await salary.getByRole('link', { name: 'Backend Engineer at Northwind Labs' }).click();
  await expect.poll(async () => (await shellCalls(page)).filter((c) => c.cmd === 'plugin:opener|open_url').map((c) => c.args)).toEqual([
    { url: 'https://jobs.example.com/1' },
  ]);
  await expect(page).toHaveURL(/\/$/);

  // Hidden at 1: back once it costs 2.
  const clearance = panel.getByRole('listitem').filter({ hasText: 'Security clearance level' });
  await clearance.getByRole('button', { name: 'Hide Security clearance level until it costs more applications' }).click();
  await expect(clearance).toHaveCount(0);
  await expect(panel.getByRole('heading')).toHaveText('3 applications failed on something only you can give');
  await page.reload();
  await expect(salary).toBeVisible();
  await expect(clearance).toHaveCount(0);
  await standin.setState({ missingInfo: { items: [salaryItem, { ...clearanceItem, count: 2 }] } });
  await page.reload();
  await expect(clearance).toContainText('cost 2 applications');

  // A retry that fails says why and keeps the item; one that works puts it back in the queue.
  await standin.script({ path: '/api/jobs/missing-info/desired_salary_range/retry', status: 409, detail: 'A run is using these jobs' });
  await salary.getByRole('button', { name: 'Retry these 3' }).click();
  await expectToast(page, "Couldn't retry: A run is using these jobs");
  await salary.getByRole('button', { name: 'Retry these 3' }).click();
  await expectToast(page, 'Queued 3 applications to retry on the next run');
  await expect(salary).toHaveCount(0);
});

test('the answer check opens the review', async ({ openApp, standin }) => {
  await standin.script({ path: '/api/answer-review', count: -1, body: { counts: { wrong: 2, check: 0 }, status: { running: false } } });
  const page = await openApp({ waitForShell: true });
  const panel = page.getByRole('region', { name: '2 answers to check' });
  await expect(panel).toContainText(
    'The AI looked over what the bot typed into forms: 2 may be wrong for you. Fix one once and every later form uses the fix.',
  );
  await panel.getByRole('button', { name: 'Review them' }).click();
  await expect(page).toHaveURL(/\/assistant\?tab=review$/);
});
