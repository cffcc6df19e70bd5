import { check, emitShellEvent, eventually, freePort, listening, neverSeeText, seeText, sleep, test, type Standin } from './harness.ts';

const STRIP = 'Backend disconnected — reconnecting…';

const board = (status: string, counts: Record<string, unknown> = {}) => ({
  status,
  jobs_found: 0,
  jobs_applied: 0,
  jobs_failed: 0,
  jobs_skipped: 0,
  start_time: '2026-05-10T08:00:00Z',
  error_message: null,
  daily_limit_reached: false,
  ...counts,
});

/** Pushes until the page's status socket has received the message. */
async function pushToOpenSocket(standin: Standin, message: unknown): Promise<void> {
  await eventually(async () => {
    const answer = (await standin.control('/__control/push', { message })) as { sent: number };
    return answer.sent > 0;
  }, 'the status socket to be open');
}

test('a status message that ends a run shows its toast', async (t) => {
  const standin = await t.startOwnStandin();
  await standin.control('/__control/state', { missingInfo: { total: 1 } });
  const page = await t.openApp({ standin, waitForShell: true });

  await pushToOpenSocket(standin, {
    type: 'status_update',
    jobs: { linkedin: board('running'), dice: board('running') },
  });
  await sleep(200);
  await standin.control('/__control/push', {
    message: {
      type: 'status_update',
      jobs: {
        linkedin: board('completed', { jobs_found: 7, jobs_applied: 4, jobs_failed: 1 }),
        dice: board('failed', { error_message: 'The browser crashed' }),
      },
    },
  });
  await seeText(
    page,
    "LinkedIn finished — 4 applied, 1 failed, 2 still queued. 1 failed for missing info — see what's missing on the Dashboard.",
  );
  await seeText(page, 'Dice stopped with an error: The browser crashed.');

  // The same state again is no new end of a run.
  await standin.control('/__control/push', {
    message: { type: 'status_update', jobs: { linkedin: board('completed', { jobs_found: 7, jobs_applied: 4, jobs_failed: 1 }) } },
  });
  await sleep(500);
  check((await page.getByText(/^LinkedIn finished/).count()) === 1, 'one LinkedIn toast');
});

test('the disconnected strip shows only after the socket was open once', async (t) => {
  // A backend that never answers: the socket never opens, no strip.
  const deadPort = await freePort();
  const page = await t.openApp({ bridge: { answers: { get_backend_port: deadPort } }, waitForShell: true });
  await neverSeeText(page, STRIP, 1500);
  await page.close();

  const standin = await t.startOwnStandin();
  t.page = await t.context.newPage();
  const shown = await t.openApp({ standin, waitForShell: true });
  await pushToOpenSocket(standin, { type: 'outcomes_updated' });
  await neverSeeText(shown, STRIP, 300);

  await standin.control('/__control/close-sockets', {});
  await seeText(shown, STRIP, 2000);
  // Reconnects after 3 seconds and the strip goes.
  await shown.getByText(STRIP).waitFor({ state: 'detached', timeout: 8000 });

  // Once the application quits the strip never shows again.
  await listening(shown, 'app-quitting');
  await emitShellEvent(shown, 'app-quitting', null);
  await standin.control('/__control/close-sockets', {});
  await neverSeeText(shown, STRIP, 4000);
}, { timeoutMs: 40_000 });

test('browser-closure banners: one per board, dismissed through the backend', async (t) => {
  const standin = await t.startOwnStandin();
  await standin.control('/__control/state', {
    boards: { linkedin: { browser_disconnected: true }, ziprecruiter: { browser_disconnected: true } },
  });
  // The first dismissal of LinkedIn fails.
  await standin.control('/__control/fail', {
    path: '/api/jobs/linkedin/browser-disconnected',
    method: 'DELETE',
    status: 409,
    detail: 'The run is still closing',
  });
  const page = await t.openApp({ standin, waitForShell: true });
  await seeText(page, "Browser closed for LinkedIn mid-run. Restart the run when you're ready.");
  await seeText(page, "Browser closed for ZipRecruiter mid-run. Restart the run when you're ready.");

  const dismissLinkedIn = page.getByRole('button', { name: 'Dismiss browser closure notification for LinkedIn' });
  await dismissLinkedIn.click();
  await seeText(page, 'Could not dismiss banner: The run is still closing');
  await seeText(page, "Browser closed for LinkedIn mid-run. Restart the run when you're ready.");

  await dismissLinkedIn.click();
  await page.getByText('Browser closed for LinkedIn mid-run.', { exact: false }).waitFor({ state: 'detached', timeout: 3000 });
  await seeText(page, "Browser closed for ZipRecruiter mid-run. Restart the run when you're ready.");
});
