import type { Locator, Page } from '@playwright/test';
import { expect, holdClock, test } from './fixtures.ts';

// Each page read failing for good: the section says so with the read's text and a
// "Try again"; nothing stays loading; once the backend answers, "Try again" brings it back.
interface Case {
  name: string;
  path: string;
  read: string;
  /** A 4xx answer, which the client does not retry. */
  status: number;
  what: string;
  /** Brings the section into view, where it is folded away. */
  open?: (page: Page) => Promise<void>;
  /** Stuck or unsafe while the read has failed (a loading line, a save over unloaded data). */
  whileFailed?: (page: Page) => Promise<void>;
  /** Buttons that stand on the read: disabled while it has failed, saying why beforehand. */
  waits?: string[];
  /** Shows the section working: visible, and enabled when it is a form control. */
  working: (page: Page) => Locator;
  /** The failure's screenshot, for the screens where the block sits inside a form or a card. */
  screen?: string;
}

const blockedSection = async (page: Page) => {
  await page.getByRole('navigation', { name: 'On this page' }).getByRole('button', { name: 'When sites block you' }).click();
};

const CASES: Case[] = [
  {
    name: 'dashboard platforms',
    path: '/',
    read: '/api/jobs/status',
    status: 409,
    what: 'the platforms',
    whileFailed: async (page) => {
      await expect(page.locator('.board-card')).toHaveCount(0);
    },
    working: (page) => page.locator('.board-card').nth(6),
  },
  {
    name: 'dashboard totals',
    path: '/',
    read: '/api/jobs/analytics',
    status: 409,
    what: 'your application totals',
    whileFailed: async (page) => {
      await expect(page.getByTestId('applied-today')).toHaveCount(0);
    },
    working: (page) => page.getByTestId('applied-today'),
  },
  {
    name: 'dashboard applications by day',
    path: '/',
    read: '/api/analytics/daily',
    status: 404,
    what: 'your applications by day',
    whileFailed: async (page) => {
      await expect(page.getByTestId('applied-today')).toHaveCount(0);
    },
    working: (page) => page.getByTestId('applied-today'),
  },
  {
    name: 'quick start',
    path: '/quickstart',
    read: '/api/user-profile/completeness',
    status: 409,
    what: 'your profile checks',
    screen: 'read-failed-quick-start',
    whileFailed: async (page) => {
      await expect(page.getByRole('img', { name: /of 4 steps done/ })).toHaveCount(0);
    },
    working: (page) => page.getByRole('img', { name: /of 4 steps done/ }),
  },
  {
    name: 'platforms list',
    path: '/platforms',
    read: '/api/jobs/status',
    status: 409,
    what: 'the platforms',
    whileFailed: async (page) => {
      await expect(page.getByText('No platforms yet.')).toBeHidden();
    },
    working: (page) => page.getByRole('button', { name: 'Start Dice' }),
  },
  {
    name: 'storage profiles',
    path: '/database',
    read: '/api/jobs/status',
    status: 409,
    what: 'the platforms',
    screen: 'read-failed-storage-profiles',
    // Boards without a profile have rows too: none may go missing unsaid.
    whileFailed: async (page) => {
      await expect(page.getByRole('row', { name: /chrome-shared/ })).toHaveCount(0);
    },
    working: (page) => page.getByRole('row', { name: /Wellfound/ }),
  },
  {
    name: 'storage details',
    path: '/database',
    read: '/api/settings/database/info',
    status: 409,
    what: 'storage details',
    // The folder is known from the details: opening it waits for them.
    waits: ['Open data folder'],
    working: (page) => page.getByRole('button', { name: 'Open data folder' }),
  },
  {
    name: 'preferences',
    path: '/background?tab=preferences',
    read: '/api/application-preferences',
    status: 409,
    what: 'your preferences',
    screen: 'read-failed-preferences',
    // Saving defaults over preferences not read would erase them: the save waits and says why.
    waits: ['Save preferences'],
    working: (page) => page.getByRole('button', { name: 'Save preferences' }),
  },
  {
    name: 'profile',
    path: '/profile',
    read: '/api/user-profile',
    status: 409,
    what: 'your profile',
    screen: 'read-failed-profile',
    // An empty form saved over a profile not read would erase it.
    whileFailed: async (page) => {
      await expect(page.getByLabel('Full name')).toHaveCount(0);
    },
    waits: ['Save profile'],
    working: (page) => page.getByRole('button', { name: 'Save profile' }),
  },
  {
    name: 'cover letter',
    path: '/resume',
    read: '/api/user-profile/cover-letter',
    status: 409,
    what: 'your cover letter',
    // The text and the PDF would each replace a stored one unseen.
    waits: ['Save cover letter', 'Upload PDF'],
    working: (page) => page.getByLabel('Cover letter text'),
  },
  {
    name: 'settings fallback location',
    path: '/settings',
    read: '/api/settings/job-search',
    status: 409,
    what: 'the fallback location',
    screen: 'read-failed-settings-field',
    whileFailed: async (page) => {
      await expect(page.getByLabel('Location to use when a platform has none set')).toBeDisabled();
    },
    working: (page) => page.getByLabel('Location to use when a platform has none set'),
  },
  {
    name: 'settings pace multiplier',
    path: '/settings',
    read: '/api/settings/speed',
    status: 404,
    what: 'the pace multiplier',
    whileFailed: async (page) => {
      await expect(page.getByLabel('Global pace multiplier')).toBeDisabled();
    },
    working: (page) => page.getByLabel('Global pace multiplier'),
  },
  {
    name: 'settings proxy',
    path: '/settings',
    read: '/api/settings/proxy',
    status: 409,
    what: 'proxy settings',
    open: blockedSection,
    whileFailed: async (page) => {
      await expect(page.getByText('Loading proxy settings…')).toBeHidden();
    },
    working: (page) => page.getByRole('button', { name: 'Save proxy' }),
  },
  {
    name: 'settings',
    path: '/settings',
    read: '/api/settings',
    status: 409,
    what: 'settings',
    waits: ['Save settings'],
    working: (page) => page.getByRole('button', { name: 'Save settings' }),
  },
  {
    name: 'settings review mode',
    path: '/settings',
    read: '/api/review/enabled',
    status: 409,
    what: 'review mode',
    screen: 'read-failed-settings-switch',
    // Neither on nor off: a switch that could not be read shows no position and cannot be turned.
    whileFailed: async (page) => {
      const review = page.getByRole('switch', { name: 'Review every application before submitting' });
      await expect(review).toBeDisabled();
      await expect(review).toHaveAttribute('aria-checked', 'false');
      await expect(review).toHaveAttribute('title', "Couldn't load review mode");
    },
    working: (page) => page.getByRole('switch', { name: 'Review every application before submitting' }),
  },
  {
    name: 'settings Gmail link',
    path: '/settings',
    read: '/api/settings/inbox/google',
    status: 409,
    what: 'your Gmail link',
    whileFailed: async (page) => {
      await expect(page.getByRole('button', { name: 'Connect Gmail' })).toHaveCount(0);
      await expect(page.getByText('Gmail connected')).toHaveCount(0);
    },
    working: (page) => page.getByRole('button', { name: 'Connect Gmail' }),
  },
  {
    name: 'settings CAPTCHA solver',
    path: '/settings',
    read: '/api/settings/captcha-solver-mode',
    status: 409,
    what: 'the CAPTCHA solver setting',
    open: blockedSection,
    screen: 'read-failed-folded-section',
    whileFailed: async (page) => {
      await expect(page.getByText('Built-in CapSolver')).toHaveCount(0);
      await expect(page.getByRole('button', { name: 'Use your own CapSolver key instead' })).toHaveCount(0);
      await expect(page.getByRole('button', { name: 'Save proxy' }), 'the rest of the section works').toBeEnabled();
    },
    working: (page) => page.getByRole('button', { name: 'Use your own CapSolver key instead' }),
  },
  {
    name: 'settings job replies',
    path: '/settings',
    read: '/api/settings/inbox',
    status: 409,
    what: 'your mail settings',
    working: (page) => page.getByText('Yahoo, iCloud or Fastmail instead (app password)'),
  },
  {
    name: 'board filters',
    path: '/platforms/dice/config',
    read: '/api/jobs/dice/run-config',
    status: 409,
    what: 'the Dice filters',
    // A form that never loaded would save its defaults over the stored filters.
    waits: ['Save filters'],
    working: (page) => page.getByRole('button', { name: 'Save filters' }),
  },
  {
    name: 'board daily cap',
    path: '/platforms/dice/config',
    read: '/api/platforms/dice/limits',
    status: 409,
    what: 'the daily cap',
    screen: 'read-failed-config-card',
    whileFailed: async (page) => {
      await expect(page.locator('.config-card').filter({ hasText: 'Daily application cap' }).getByText('Loading…')).toBeHidden();
    },
    working: (page) => page.getByRole('button', { name: 'Save cap' }),
  },
  {
    name: 'board jobs per run',
    path: '/platforms/dice/config',
    read: '/api/settings/job-search',
    status: 409,
    what: 'jobs per run',
    // Every board's value goes with a save: without the read the others would be lost.
    whileFailed: async (page) => {
      await expect(page.getByRole('spinbutton', { name: /^Jobs per run/ })).toBeDisabled();
    },
    working: (page) => page.getByRole('spinbutton', { name: /^Jobs per run/ }),
  },
  {
    name: 'board pace',
    path: '/platforms/dice/config',
    read: '/api/settings/speed',
    status: 409,
    what: 'the pace',
    // No pace is the current one, and none can be chosen over a stored one not seen.
    whileFailed: async (page) => {
      const paces = page.getByRole('radiogroup', { name: /^Pace/ }).getByRole('radio');
      await expect(paces).toHaveCount(3);
      for (const pace of await paces.all()) {
        await expect(pace).toBeDisabled();
        await expect(pace).toHaveAttribute('aria-checked', 'false');
        await expect(pace).toHaveAttribute('title', "Couldn't load the pace");
      }
    },
    working: (page) => page.getByRole('radio', { name: /Slow/ }),
  },
  {
    name: 'board proxy routing',
    path: '/platforms/dice/config',
    read: '/api/settings/proxy',
    status: 409,
    what: 'your proxy settings',
    whileFailed: async (page) => {
      await expect(page.getByRole('checkbox', { name: /Route through proxy/ })).toHaveCount(0);
    },
    working: (page) => page.getByRole('checkbox', { name: /Route through proxy/ }),
  },
  {
    name: 'board sign-in',
    path: '/platforms/dice/auth',
    read: '/api/auth/health/dice',
    status: 409,
    what: 'your Dice sign-in',
    screen: 'read-failed-sign-in',
    // A signed-in board is not shown as signed out, and neither sign-in nor sign-out is offered.
    whileFailed: async (page) => {
      await expect(page.getByText('Not signed in')).toHaveCount(0);
      await expect(page.getByRole('button', { name: 'Open browser to sign in' })).toHaveCount(0);
      await expect(page.getByRole('button', { name: 'Sign out' })).toHaveCount(0);
    },
    working: (page) => page.getByRole('button', { name: 'Sign out' }),
  },
  {
    name: 'saved sign-in',
    path: '/platforms/dice/auth',
    read: '/api/auth/dice/saved-sign-in',
    status: 409,
    what: 'your saved Dice sign-in',
    whileFailed: async (page) => {
      await expect(page.getByText('Nothing saved yet')).toHaveCount(0);
    },
    working: (page) => page.getByText(/^(Saved for .+|Nothing saved yet)$/),
  },
  {
    name: 'schedules',
    path: '/scheduling',
    read: '/api/schedule',
    status: 409,
    what: 'your schedules',
    waits: ['Save schedule'],
    working: (page) => page.getByTestId('schedule-dice'),
  },
  {
    name: 'scheduled platforms',
    path: '/scheduling',
    read: '/api/jobs/status',
    status: 409,
    what: 'the platforms',
    // Without the boards there is nothing to save, which a press would only say afterwards.
    waits: ['Save schedule'],
    working: (page) => page.getByRole('button', { name: 'Save schedule' }),
  },
  {
    name: 'writing samples',
    path: '/settings/ai-voice',
    read: '/api/settings/ai-voice',
    status: 409,
    what: 'your samples',
    // Samples are saved as a whole: a save now would replace the stored ones unseen,
    // and empty fields would read as "no samples".
    whileFailed: async (page) => {
      await expect(page.getByLabel(/^Sample 1/)).toHaveCount(0);
    },
    waits: ['Save samples', 'Test the voice'],
    working: (page) => page.getByLabel(/^Sample 1/),
  },
  {
    name: 'board log',
    path: '/platforms/linkedin/logs',
    read: '/api/logs/linkedin',
    status: 409,
    what: 'the log',
    screen: 'read-failed-board-log',
    whileFailed: async (page) => {
      await expect(page.getByText(/^Nothing to report/)).toBeHidden();
    },
    working: (page) => page.getByRole('button', { name: 'Export', exact: true }),
  },
  {
    name: 'system log',
    path: '/database?tab=logs',
    read: '/api/logs/recent',
    status: 409,
    what: 'the log',
    whileFailed: async (page) => {
      await expect(page.getByText(/^Nothing to report/)).toBeHidden();
    },
    working: (page) => page.locator('.system-logs .log-count'),
  },
  {
    name: 'jobs list',
    path: '/analytics?tab=jobs',
    read: '/api/jobs/applications',
    status: 409,
    what: 'the applications',
    whileFailed: async (page) => {
      await expect(page.getByText('Quiet here.')).toBeHidden();
    },
    working: (page) => page.getByRole('list', { name: 'Applications' }),
  },
  {
    name: 'pipeline',
    path: '/pipeline',
    read: '/api/jobs/applications',
    status: 409,
    what: 'the applications',
    whileFailed: async (page) => {
      await expect(page.getByText('No applications yet.')).toBeHidden();
    },
    working: (page) => page.locator('[data-card]').first(),
  },
  {
    name: 'skills',
    path: '/background?tab=skills',
    read: '/api/user-skills',
    status: 409,
    what: 'your skills',
    screen: 'read-failed-skills',
    whileFailed: async (page) => {
      await expect(page.getByText(/^An empty list/)).toBeHidden();
      await expect(page.getByRole('heading', { name: 'Your skills', exact: true })).toBeVisible();
    },
    working: (page) => page.locator('.chip-main').first(),
  },
  {
    name: 'saved résumés',
    path: '/background?tab=resume',
    read: '/api/resumes',
    status: 409,
    what: 'your saved résumés',
    screen: 'read-failed-resumes',
    whileFailed: async (page) => {
      await expect(page.getByText(/^No saved versions yet/)).toBeHidden();
      await expect(page.getByText(/^No résumé selected yet/)).toBeHidden();
    },
    working: (page) => page.getByText(/^\d+ saved versions?$/),
  },
  {
    name: 'work history',
    path: '/background?tab=experience',
    read: '/api/user-profile/work-experience',
    status: 409,
    what: 'work history',
    whileFailed: async (page) => {
      await expect(page.getByText('An empty résumé.')).toBeHidden();
    },
    // A role added over a list not read could repeat a stored one.
    waits: ['Add a role', 'Save work history'],
    working: (page) => page.getByRole('button', { name: 'Save work history' }),
  },
  {
    name: 'filter rules',
    path: '/rules',
    read: '/api/response-rules',
    status: 409,
    what: 'your rules',
    whileFailed: async (page) => {
      await expect(page.getByText('No rules yet.')).toBeHidden();
    },
    working: (page) => page.locator('.rule-item').first(),
  },
  {
    name: 'pipeline job replies',
    path: '/pipeline',
    read: '/api/settings/inbox/google',
    status: 409,
    what: 'job replies',
    screen: 'read-failed-pipeline-strip',
    whileFailed: async (page) => {
      await expect(page.getByText('Not connected')).toBeHidden();
    },
    working: (page) => page.getByRole('button', { name: 'Connect Gmail' }),
  },
  {
    name: 'cover letter history',
    path: '/cover-letter',
    read: '/api/cover-letter/history',
    status: 409,
    what: 'the history',
    open: async (page) => {
      await page.getByRole('button', { name: 'History' }).click();
    },
    working: (page) => page.getByText('2 cover letters'),
  },
];

test.describe('a failed read', () => {
  for (const c of CASES) {
    test(`${c.name}: says why, offers Try again, and works once the backend answers`, async ({
      openApp,
      standin,
      checkA11y,
      screenshots,
      page: tab,
    }) => {
      await tab.clock.install();
      await standin.script({ path: c.read, method: 'GET', status: c.status, detail: 'The store is locked', count: -1 });
      const page = await openApp({ path: c.path, waitForShell: true });
      await c.open?.(page);
      const failure = page.getByRole('alert').filter({ hasText: `Couldn't load ${c.what}: The store is locked` });
      await expect(failure).toBeVisible();
      await c.whileFailed?.(page);
      for (const name of c.waits ?? []) {
        const button = page.getByRole('button', { name, exact: true });
        await expect(button).toBeDisabled();
        await expect(button).toHaveAttribute('title', `Couldn't load ${c.what}`);
      }
      if (c.screen) {
        await failure.scrollIntoViewIfNeeded();
        await checkA11y();
        await screenshots(c.screen);
      }

      // No poll answers before the press: the backend answering again would mend the page by itself.
      await holdClock(page);
      await standin.control('reset', {});
      await failure.getByRole('button', { name: 'Try again' }).click();
      await page.clock.resume();
      await expect(failure).toBeHidden();
      const working = c.working(page);
      await expect(working).toBeVisible();
      // Only a control can be disabled; one still disabled has not come back with the read.
      const control = await working.evaluate((el) => el.matches('button, input, select, textarea, [aria-disabled]'));
      if (control) await expect(working).toBeEnabled();
    });
  }
});

test('auto-populate: a failed résumé list shows its error, not a reading timer, and reads on after Try again', async ({
  openApp,
  standin,
  checkA11y,
  screenshots,
}) => {
  await standin.script({ path: '/api/resumes', method: 'GET', status: 409, detail: 'The store is locked', count: -1 });
  const page = await openApp({ path: '/background', waitForShell: true });
  await page.getByRole('button', { name: 'Auto-populate from resume' }).click();
  const dialog = page.getByRole('dialog', { name: 'Auto-populate from Resume' });
  const failure = dialog.getByRole('alert').filter({ hasText: "Couldn't load your saved résumés: The store is locked" });
  await expect(failure).toBeVisible();
  await expect(dialog.getByText(/Reading your résumé/)).toBeHidden();
  await expect(dialog.getByRole('progressbar')).toBeHidden();
  await expect(dialog.getByRole('button', { name: 'Preview a file without saving' })).toBeVisible();
  await checkA11y();
  await screenshots('read-failed-auto-populate');

  await standin.control('reset', {});
  await failure.getByRole('button', { name: 'Try again' }).click();
  await expect(dialog.getByText('Personal Info (6)')).toBeVisible();
});
