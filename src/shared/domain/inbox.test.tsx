import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { installFakeBackend } from '../api/fakeBackend';
import { createQueryClient } from '../query/client';
import { clearToastsForTests, useToastStore } from '../toasts/store';
import {
  gmailPollInterval,
  inboxSettingsBody,
  inboxTestBody,
  parseCheckResult,
  parseGmailConnection,
  parseInboxSettings,
  parseInboxStatus,
  useInbox,
} from './inbox';

/** Waits for a state; a loaded machine may take a while to render it. */
const until = (check: () => void) => waitFor(check, { timeout: 5_000 });

afterEach(() => {
  vi.unstubAllGlobals();
  clearToastsForTests();
  delete window.__CORVANE_IPC__;
});

describe('reading the inbox answers', () => {
  it.each([
    ['an empty answer', {}, { enabled: false, email: '', host: 'imap.gmail.com', label: 'Jobs', passwordSet: false }],
    [
      'blank host and label',
      { enabled: true, email: 'a@b.c', host: '', label: '', password_set: true },
      { enabled: true, email: 'a@b.c', host: 'imap.gmail.com', label: 'Jobs', passwordSet: true },
    ],
    [
      'values of its own',
      { enabled: 1, email: 'me@yahoo.com', host: 'imap.mail.yahoo.com', label: 'Hunt', password_set: false },
      { enabled: true, email: 'me@yahoo.com', host: 'imap.mail.yahoo.com', label: 'Hunt', passwordSet: false },
    ],
    ['not an object', null, { enabled: false, email: '', host: 'imap.gmail.com', label: 'Jobs', passwordSet: false }],
  ])('settings from %s', (_label, answer, expected) => {
    expect(parseInboxSettings(answer)).toEqual(expected);
  });

  it('reads the status with its defaults and the unmatched messages', () => {
    expect(parseInboxStatus({})).toEqual({
      enabled: false,
      lastCheck: null,
      lastError: '',
      counts: {},
      moved: 0,
      unmatched: [],
    });
    expect(
      parseInboxStatus({
        enabled: true,
        last_check: '2026-05-01T10:00:00Z',
        last_error: 'Sign in again',
        counts: { rejected: 2, offer: 'many' },
        moved: 3,
        unmatched: [{ id: 7, received_at: '2026-05-01T09:00:00Z', sender_domain: 'lever.co', category: 'interview' }, 'junk'],
      }),
    ).toEqual({
      enabled: true,
      lastCheck: '2026-05-01T10:00:00Z',
      lastError: 'Sign in again',
      counts: { rejected: 2 },
      moved: 3,
      unmatched: [
        { id: 7, receivedAt: '2026-05-01T09:00:00Z', senderDomain: 'lever.co', category: 'interview', subject: '' },
        { id: null, receivedAt: null, senderDomain: '', category: '', subject: '' },
      ],
    });
  });

  it.each([
    [{}, { connected: false, email: '', signIn: '', error: '' }],
    [{ connected: true, email: 'me@gmail.com', sign_in: null }, { connected: true, email: 'me@gmail.com', signIn: '', error: '' }],
    [{ connected: false, sign_in: 'waiting', error: 'denied' }, { connected: false, email: '', signIn: 'waiting', error: 'denied' }],
  ])('Gmail state %j', (answer, expected) => {
    expect(parseGmailConnection(answer)).toEqual(expected);
  });

  it.each([
    [{ success: true, read: 4, moved: 1, message: 'ok' }, { success: true, read: 4, moved: 1, message: 'ok' }],
    [{ success: false }, { success: false, read: 0, moved: 0, message: '' }],
  ])('check result %j', (answer, expected) => {
    expect(parseCheckResult(answer)).toEqual(expected);
  });
});

describe('what the inbox calls send', () => {
  const form = { email: 'me@yahoo.com', host: 'imap.mail.yahoo.com', label: 'Jobs' };
  it.each([
    ['an empty password is left out', '', false],
    ['no password is left out', undefined, false],
    ['a typed password is sent as typed', ' app pass ', true],
  ])('%s', (_label, password, sent) => {
    const save = inboxSettingsBody({ ...form, enabled: true, password });
    const test = inboxTestBody({ ...form, password });
    expect(save).toEqual({ enabled: true, ...form, ...(sent ? { password } : {}) });
    expect(test).toEqual({ ...form, ...(sent ? { password } : {}) });
  });
});

describe('Gmail polling', () => {
  it.each([
    [undefined, 60_000],
    [{ connected: false, email: '', signIn: 'waiting', error: '' }, 2_000],
    [{ connected: true, email: 'x', signIn: '', error: '' }, 60_000],
    [{ connected: false, email: '', signIn: 'done', error: '' }, 60_000],
  ])('state %j is asked for every %i ms', (state, ms) => {
    expect(gmailPollInterval(state)).toBe(ms);
  });
});

function renderInbox() {
  const client = createQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return { client, ...renderHook(() => useInbox(), { wrapper }) };
}

/** A backend whose Gmail link is connected until it is disconnected. */
function inboxBackend() {
  let connected = true;
  return installFakeBackend({
    'GET /api/settings/inbox': () => ({ enabled: false, email: '', host: '', label: '', password_set: false }),
    'GET /api/settings/inbox/status': () => ({ enabled: connected }),
    'GET /api/settings/inbox/google': () => ({ connected, email: connected ? 'me@gmail.com' : '' }),
    'POST /api/settings/inbox/google/disconnect': () => {
      connected = false;
      return {};
    },
    'POST /api/settings/inbox/google/start': () => ({ url: 'https://accounts.google.com/o/oauth2/auth?x=1' }),
    'POST /api/settings/inbox/check': () => ({ success: true, read: 2, moved: 1 }),
    'PUT /api/settings/inbox': () => ({}),
    'GET /api/jobs/list': () => ({ jobs: [] }),
  });
}

describe('the inbox operations', () => {
  it('disconnecting Gmail refreshes the Gmail state and the status, not only the settings', async () => {
    const backend = inboxBackend();
    const { result } = renderInbox();
    await until(() => expect(result.current.gmail.data?.connected).toBe(true));
    await act(() => result.current.disconnectGmail.mutateAsync());
    // The reads are back when the call ends; the hook shows them at its next render.
    await until(() => {
      expect(result.current.gmail.data?.connected).toBe(false);
      expect(result.current.status.data?.enabled).toBe(false);
    });
    expect(backend.count('GET /api/settings/inbox')).toBe(2);
  });

  it('check now refreshes the status and the jobs, not the settings', async () => {
    const backend = inboxBackend();
    const { result, client } = renderInbox();
    client.setQueryData(['jobs', 'list'], []);
    await until(() => expect(result.current.status.isSuccess).toBe(true));
    await act(async () => {
      expect(await result.current.checkNow.mutateAsync()).toEqual({ success: true, read: 2, moved: 1, message: '' });
    });
    expect(backend.count('GET /api/settings/inbox/status')).toBe(2);
    expect(backend.count('GET /api/settings/inbox')).toBe(1);
    expect(client.getQueryState(['jobs', 'list'])?.isInvalidated).toBe(true);
  });

  it('connecting Gmail opens the address in a new window when the shell cannot, then asks for the state', async () => {
    const backend = inboxBackend();
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { result } = renderInbox();
    await until(() => expect(result.current.gmail.isSuccess).toBe(true));
    await act(() => result.current.connectGmail.mutateAsync());
    expect(open).toHaveBeenCalledWith('https://accounts.google.com/o/oauth2/auth?x=1', '_blank', 'noopener,noreferrer');
    expect(backend.count('GET /api/settings/inbox/google')).toBe(2);
  });

  it.each([
    ['no address', {}],
    ['an address that is not a web page', { url: 'javascript:alert(1)' }],
  ])('connecting Gmail fails, opening nothing, when the backend gives %s', async (_label, answer) => {
    installFakeBackend({ 'POST /api/settings/inbox/google/start': () => answer });
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { result } = renderInbox();
    await act(() => expect(result.current.connectGmail.mutateAsync()).rejects.toThrow(/no usable Google sign-in address/));
    expect(open).not.toHaveBeenCalled();
  });

  it('leaves the failure toast to the page', async () => {
    installFakeBackend({ 'PUT /api/settings/inbox': () => ({ status: 422, body: { detail: 'bad host' } }) });
    const { result } = renderInbox();
    await act(() =>
      expect(
        result.current.save.mutateAsync({ enabled: true, email: 'a@b.c', host: 'h', label: 'Jobs', password: '' }),
      ).rejects.toThrow('bad host'),
    );
    expect(useToastStore.getState().toasts).toEqual([]);
  });
});
