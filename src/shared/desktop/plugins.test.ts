// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CorvaneIpc } from './core';

type Handler = (cmd: string, args: Record<string, unknown>, send: (id: number, m: unknown) => void) => unknown;

function installBridge(handler: Handler) {
  const channels = new Map<number, (m: unknown) => void>();
  let next = 1;
  const send = (id: number, m: unknown) => channels.get(id)?.(m);
  const bridge: CorvaneIpc = {
    invoke: vi.fn(async (cmd: string, args?: Record<string, unknown>) => handler(cmd, args ?? {}, send)),
    listen: () => next++,
    unlisten: () => {},
    channel: (onmessage) => {
      channels.set(next, onmessage);
      return next++;
    },
    unchannel: (id) => void channels.delete(id),
  };
  window.__CORVANE_IPC__ = bridge;
  return { bridge, openChannels: () => channels.size };
}

afterEach(() => {
  delete window.__CORVANE_IPC__;
});

describe('plugin interfaces', () => {
  it('call the matching plugin commands', async () => {
    const calls: unknown[] = [];
    installBridge((cmd, args) => {
      calls.push([cmd, args]);
      if (cmd.endsWith('is_enabled') || cmd.endsWith('is_permission_granted')) return true;
      if (cmd.endsWith('request_permission')) return 'granted';
      if (cmd.endsWith('version')) return '0.1.101';
      return null;
    });
    const autostart = await import('./autostart');
    const opener = await import('./opener');
    const notification = await import('./notification');
    const app = await import('./app');
    await autostart.enable();
    await autostart.disable();
    expect(await autostart.isEnabled()).toBe(true);
    await opener.openUrl(new URL('https://corvane.app/proxy-setup/'));
    expect(await notification.isPermissionGranted()).toBe(true);
    expect(await notification.requestPermission()).toBe('granted');
    await notification.sendNotification({ title: 'Corvane: Dice is blocking the bot', body: 'Paused.' });
    expect(await app.getVersion()).toBe('0.1.101');
    expect(calls).toEqual([
      ['plugin:autostart|enable', {}],
      ['plugin:autostart|disable', {}],
      ['plugin:autostart|is_enabled', {}],
      ['plugin:opener|open_url', { url: 'https://corvane.app/proxy-setup/' }],
      ['plugin:notification|is_permission_granted', {}],
      ['plugin:notification|request_permission', {}],
      ['plugin:notification|notify', { options: { title: 'Corvane: Dice is blocking the bot', body: 'Paused.' } }],
      ['plugin:app|version', {}],
    ]);
  });

  it('fail with an Error in an ordinary browser', async () => {
    const { isEnabled } = await import('./autostart');
    const { openUrl } = await import('./opener');
    const { sendNotification } = await import('./notification');
    const { check } = await import('./updater');
    for (const call of [isEnabled(), openUrl('https://x.example'), sendNotification('hi'), check()]) {
      await expect(call).rejects.toBeInstanceOf(Error);
    }
  });
});

describe('updater', () => {
  it('answers null when up to date and keeps the shell\'s failure text', async () => {
    let answer: () => unknown = () => null;
    installBridge(() => answer());
    const { check } = await import('./updater');
    expect(await check()).toBeNull();
    answer = () => {
      throw 'could not fetch https://api.corvane.app/downloads/latest.json: the server answered 500';
    };
    await expect(check()).rejects.toBe('could not fetch https://api.corvane.app/downloads/latest.json: the server answered 500');
  });

  it('downloads with progress events, installs and frees the update', async () => {
    const calls: string[] = [];
    const shell = installBridge((cmd, args, send) => {
      calls.push(cmd);
      if (cmd === 'plugin:updater|check') {
        return { rid: 4, currentVersion: '0.1.101', version: '0.1.102', date: null, body: 'Notes', rawJson: { version: '0.1.102' } };
      }
      if (cmd === 'plugin:updater|download') {
        const id = (args.onEvent as { __channel__: number }).__channel__;
        expect(args.rid).toBe(4);
        send(id, { event: 'Started', data: { contentLength: 100 } });
        send(id, { event: 'Progress', data: { chunkLength: 60 } });
        send(id, { event: 'Progress', data: { chunkLength: 40 } });
        send(id, { event: 'Finished' });
      }
      return null;
    });
    const { check } = await import('./updater');
    const update = await check();
    expect(update).not.toBeNull();
    expect(update!.version).toBe('0.1.102');
    expect(update!.body).toBe('Notes');
    expect(update!.date).toBeUndefined();
    const events: unknown[] = [];
    await update!.download((e) => events.push(e));
    expect(events).toEqual([
      { event: 'Started', data: { contentLength: 100 } },
      { event: 'Progress', data: { chunkLength: 60 } },
      { event: 'Progress', data: { chunkLength: 40 } },
      { event: 'Finished' },
    ]);
    expect(shell.openChannels()).toBe(0);
    await update!.install();
    await update!.close();
    expect(calls).toEqual(['plugin:updater|check', 'plugin:updater|download', 'plugin:updater|install', 'plugin:resources|close']);
  });

  it('reports an unknown length as no length', async () => {
    installBridge((cmd, args, send) => {
      if (cmd === 'plugin:updater|check') return { rid: 1, currentVersion: '0.1.101', version: '0.2.0', rawJson: {} };
      const id = (args.onEvent as { __channel__: number }).__channel__;
      send(id, { event: 'Started', data: { contentLength: null } });
      return null;
    });
    const { check } = await import('./updater');
    const events: unknown[] = [];
    await (await check())!.downloadAndInstall((e) => events.push(e));
    expect(events).toEqual([{ event: 'Started', data: {} }]);
  });
});
