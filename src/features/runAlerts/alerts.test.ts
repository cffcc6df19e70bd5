// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../../shared/api/testing';
import {
  alertBoards,
  alertHeadline,
  dismissForSession,
  isDismissed,
  NOTIFIED_KEY,
  readNotified,
  takeNewAlerts,
  toRunAlerts,
  type RunAlert,
} from './alerts';
import { sendDesktopNotification } from './notify';

const alert = (id: string, reason = 'site_blocked', platforms: string[] = [], message = 'Paused.'): RunAlert => ({
  id,
  reason,
  platforms,
  message,
});

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});
afterEach(() => {
  delete window.__CORVANE_IPC__;
  vi.restoreAllMocks();
});

describe('headline and boards', () => {
  it.each<[RunAlert, string, string]>([
    [alert('a', 'proxy_out_of_credits'), 'Your proxy is out of paid data', ''],
    [alert('b', 'proxy_auth_failed', ['dice', 'indeed']), 'Your proxy refused its login', ' (Dice, Indeed)'],
    [alert('c', 'captcha_wall', ['linkedin', 'dice']), 'LinkedIn is blocking the bot', ''],
    [alert('d', 'captcha_wall', ['monster']), 'Monster is blocking the bot', ''],
    [alert('e', ''), 'A site is blocking the bot', ''],
  ])('%o', (a, headline, boards) => {
    expect(alertHeadline(a)).toBe(headline);
    expect(alertBoards(a)).toBe(boards);
  });

  it('reads the alerts of an answer, leaving out entries without an id', () => {
    expect(
      toRunAlerts({
        alerts: [
          { id: 'x1', reason: 'proxy_auth_failed', platforms: ['dice', 7], message: 'Check the login.' },
          { reason: 'no id' },
          null,
          { id: 'x2' },
        ],
      }),
    ).toEqual([alert('x1', 'proxy_auth_failed', ['dice'], 'Check the login.'), alert('x2', '', [], '')]);
    expect(toRunAlerts({ alerts: 'none' })).toEqual([]);
    expect(toRunAlerts(null)).toEqual([]);
  });
});

describe('the notified list', () => {
  it('notifies each alert once and keeps the last 50 ids', () => {
    const all = Array.from({ length: 51 }, (_, i) => alert(`alert-${i}`));
    for (const a of all) expect(takeNewAlerts([a]).map((n) => n.id)).toEqual([a.id]);
    const kept = readNotified();
    expect(kept).toHaveLength(50);
    expect(kept[0]).toBe('alert-1');
    expect(kept[49]).toBe('alert-50');
    // Still reported: only the one whose id fell out of the list is new again.
    expect(takeNewAlerts([all[50], all[0], all[1]]).map((n) => n.id)).toEqual(['alert-0']);
    expect(readNotified()[49]).toBe('alert-0');
  });

  it.each([
    ['not JSON', '{oops'],
    ['not a list', '{"a":1}'],
    ['a list with other things', '[1, null, "seen"]'],
  ])('a stored value that is %s counts as what it holds of text', (_name, stored) => {
    localStorage.setItem(NOTIFIED_KEY, stored);
    expect(takeNewAlerts([alert('seen'), alert('new')]).map((n) => n.id)).toEqual(stored.includes('seen') ? ['new'] : ['seen', 'new']);
  });

  it('an empty poll writes nothing', () => {
    expect(takeNewAlerts([])).toEqual([]);
    expect(localStorage.getItem(NOTIFIED_KEY)).toBeNull();
  });
});

describe('dismissal', () => {
  it('lasts for the session, and without session storage for this view', () => {
    dismissForSession('a');
    expect(sessionStorage.getItem('run-alert-dismissed:a')).toBe('1');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    dismissForSession('b');
    expect([isDismissed('a'), isDismissed('b'), isDismissed('c')]).toEqual([true, true, false]);
  });
});

describe('desktop notifications', () => {
  type Answers = { granted: boolean | Error; request?: string; notify?: Error };
  it.each<[string, Answers, boolean, number]>([
    ['granted', { granted: true }, true, 0],
    ['asked for and granted', { granted: false, request: 'granted' }, true, 1],
    ['asked for and refused', { granted: false, request: 'denied' }, false, 1],
    ['the permission check failing', { granted: new Error('no service') }, false, 0],
    ['showing failing', { granted: true, notify: new Error('no server') }, false, 0],
  ])('%s', async (_name, answers, sent, requests) => {
    const shell = installFakeShell({
      'plugin:notification|is_permission_granted': () =>
        answers.granted instanceof Error ? Promise.reject(answers.granted) : answers.granted,
      'plugin:notification|request_permission': () => answers.request,
      'plugin:notification|notify': () => (answers.notify ? Promise.reject(answers.notify) : null),
    });
    expect(await sendDesktopNotification('Corvane: Dice is blocking the bot', 'Paused.')).toBe(sent);
    expect(shell.calls('plugin:notification|request_permission')).toBe(requests);
    if (sent) {
      expect(shell.invoke).toHaveBeenCalledWith('plugin:notification|notify', {
        options: { title: 'Corvane: Dice is blocking the bot', body: 'Paused.' },
      });
    }
  });

  it('gives up without the notification service', async () => {
    expect(await sendDesktopNotification('t', 'b')).toBe(false);
  });
});
