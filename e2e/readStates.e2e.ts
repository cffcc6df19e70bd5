import { expect, test } from './fixtures.ts';

// A read that waits or has failed, as the user sees it: the block, tile or line that
// stands for it, pictured and checked for contrast and roles in both themes.
// `shown`: what to bring into view, where it is not the first marked element.
const CASES: { name: string; route: string; read: string; state: 'failed' | 'loading'; shown?: string }[] = [
  { name: 'dashboard-applications-failed', route: '/', read: '/api/jobs/applications', state: 'failed' },
  { name: 'dashboard-figures-waiting', route: '/', read: '/api/jobs/analytics', state: 'loading' },
  { name: 'analytics-chart-failed', route: '/analytics', read: '/api/analytics/daily', state: 'failed' },
  { name: 'auto-answered-cache-failed', route: '/assistant', read: '/api/ai-cache/stats', state: 'failed' },
  { name: 'storage-failed', route: '/database', read: '/api/settings/database/info', state: 'failed' },
  { name: 'storage-profiles-waiting', route: '/database', read: '/api/jobs/status', state: 'loading' },
  // A save that waits for what it would write over.
  { name: 'preferences-save-waiting', route: '/background?tab=preferences', read: '/api/application-preferences', state: 'loading', shown: 'button[data-read-state="unread"]' },
];

for (const c of CASES) {
  test(`${c.name}: the ${c.state === 'failed' ? 'failure' : 'wait'} of ${c.read} on ${c.route}, pictured and checked in both themes`, async ({
    openApp,
    standin,
    screenshots,
    checkA11y,
  }) => {
    const detail = `${c.read} is locked by another program`;
    await standin.script(
      c.state === 'failed'
        ? { path: c.read, method: 'GET', status: 409, detail, count: -1 }
        : { path: c.read, method: 'GET', hold: true, count: -1 },
    );
    const page = await openApp({ path: c.route, waitForShell: true });
    const marked = page.locator(`[data-read-state="${c.state}"]`);
    if (c.state === 'failed') {
      await expect(marked.filter({ hasText: detail }).first()).toBeVisible();
      await expect(marked.getByRole('button', { name: /Try again/ }).first()).toBeVisible();
    } else {
      await expect(marked.first()).toBeVisible();
    }
    // Other reads may still be answering: a marker can go while it is brought into view.
    const target = c.shown ? page.locator(c.shown) : marked;
    await expect(async () => {
      await target.first().scrollIntoViewIfNeeded({ timeout: 2000 });
    }).toPass();
    await screenshots(c.name);
    await checkA11y();
    if (c.state === 'loading') await standin.release(c.read);
  });
}
