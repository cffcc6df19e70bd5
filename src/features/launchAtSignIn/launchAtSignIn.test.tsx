import { QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { installFakeShell } from '../../shared/api/testing';
import { createQueryClient } from '../../shared/query/client';
import {
  autostartKey,
  ONLY_IN_APP,
  readLaunchAtSignIn,
  setLaunchAtSignIn,
  STILL_OFF,
  STILL_ON,
  useLaunchAtSignIn,
  useSetLaunchAtSignIn,
} from './launchAtSignIn';

/** A login-items list that takes the switch unless `stuck` holds it at a value. */
function loginItems({ enabled = false, stuck, failing }: { enabled?: boolean; stuck?: boolean; failing?: string } = {}) {
  let on = enabled;
  const fail = () => (failing ? Promise.reject(failing) : undefined);
  return installFakeShell({
    'plugin:autostart|enable': () => fail() ?? void (on = stuck ?? true),
    'plugin:autostart|disable': () => fail() ?? void (on = stuck ?? false),
    'plugin:autostart|is_enabled': () => on,
  });
}

afterEach(() => {
  delete window.__CORVANE_IPC__;
});

describe('launch at sign-in', () => {
  it('outside the app: "unsupported", and switching says where it works', async () => {
    expect(await readLaunchAtSignIn()).toBe('unsupported');
    await expect(setLaunchAtSignIn('on')).rejects.toThrow(ONLY_IN_APP);
  });

  it.each<[string, Parameters<typeof loginItems>[0], 'on' | 'off', string]>([
    ['switched on', {}, 'on', 'on'],
    ['switched off', { enabled: true }, 'off', 'off'],
    ['on, but the system keeps it off', { stuck: false }, 'on', STILL_OFF],
    ['off, but the system keeps it on', { enabled: true, stuck: true }, 'off', STILL_ON],
    ['the service failing', { failing: "couldn't write /home/u/.config/autostart/corvane.desktop: Permission denied" }, 'on',
      "couldn't write /home/u/.config/autostart/corvane.desktop: Permission denied"],
  ])('%s', async (_name, list, wanted, outcome) => {
    const shell = loginItems(list);
    const result = setLaunchAtSignIn(wanted);
    if (outcome === 'on' || outcome === 'off') expect(await result).toBe(outcome);
    else await expect(result).rejects.toThrow(outcome);
    expect(shell.calls(`plugin:autostart|${wanted === 'on' ? 'enable' : 'disable'}`)).toBe(1);
  });

  it('a failed read names what it could not check', async () => {
    installFakeShell({ 'plugin:autostart|is_enabled': () => Promise.reject('no session bus') });
    await expect(readLaunchAtSignIn()).rejects.toThrow("Couldn't check whether Corvane starts at sign-in: no session bus");
  });
});

describe('the switch\'s query and change', () => {
  function setUp() {
    const client = createQueryClient();
    const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
    const read = renderHook(() => useLaunchAtSignIn(), { wrapper });
    const change = renderHook(() => useSetLaunchAtSignIn(), { wrapper });
    return { client, read, change };
  }

  it('writes the confirmed state, and reads the state again after a failure', async () => {
    const shell = loginItems({ stuck: false });
    const { client, read, change } = setUp();
    await waitFor(() => expect(read.result.current.data).toBe('off'));
    const reads = shell.calls('plugin:autostart|is_enabled');

    await act(() => change.result.current.mutateAsync('on').catch(() => {}));
    await waitFor(() => expect(shell.calls('plugin:autostart|is_enabled')).toBe(reads + 2));
    expect(client.getQueryData(autostartKey)).toBe('off');

    delete window.__CORVANE_IPC__;
    loginItems();
    await act(() => change.result.current.mutateAsync('on'));
    expect(client.getQueryData(autostartKey)).toBe('on');
  });
});
