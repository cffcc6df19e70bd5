// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Channel, closeChannel, invoke, isDesktop, type CorvaneIpc } from './core';
import { listen, once } from './event';

// A stand-in for the bridge the shell injects: records calls and lets the
// test deliver events and channel messages.
function installBridge(answer: (cmd: string, args?: Record<string, unknown>) => Promise<unknown>) {
  const listeners = new Map<number, { event: string; handler: (p: unknown) => void }>();
  const channels = new Map<number, (m: unknown) => void>();
  let next = 1;
  const bridge: CorvaneIpc = {
    invoke: vi.fn(answer),
    listen: (event, handler) => {
      listeners.set(next, { event, handler });
      return next++;
    },
    unlisten: (id) => void listeners.delete(id),
    channel: (onmessage) => {
      channels.set(next, onmessage);
      return next++;
    },
    unchannel: (id) => void channels.delete(id),
  };
  window.__CORVANE_IPC__ = bridge;
  return {
    bridge,
    emit(event: string, payload: unknown) {
      for (const l of [...listeners.values()]) if (l.event === event) l.handler(payload);
    },
    send(id: number, message: unknown) {
      channels.get(id)?.(message);
    },
    listenerCount: () => listeners.size,
    channelCount: () => channels.size,
  };
}

afterEach(() => {
  delete window.__CORVANE_IPC__;
});

describe('outside the desktop shell', () => {
  it('reports no desktop and rejects every call with an Error', async () => {
    expect(isDesktop()).toBe(false);
    await expect(invoke('get_backend_port')).rejects.toThrow(/only available in the Corvane desktop app/);
    await expect(listen('backend-ready', () => {})).rejects.toBeInstanceOf(Error);
    await expect(once('backend-ready', () => {})).rejects.toBeInstanceOf(Error);
  });

  it('still gives channels a serialisable id', () => {
    const a = new Channel<number>();
    const b = new Channel<number>();
    expect(a.id).not.toBe(b.id);
    expect(JSON.stringify({ onEvent: a })).toBe(`{"onEvent":{"__channel__":${a.id}}}`);
  });
});

describe('inside the desktop shell', () => {
  it('passes commands through and keeps the shell\'s rejection text', async () => {
    const shell = installBridge(async (cmd) => {
      if (cmd === 'get_backend_port') return 8080;
      throw 'Command nope not found';
    });
    expect(isDesktop()).toBe(true);
    await expect(invoke<number>('get_backend_port')).resolves.toBe(8080);
    await expect(invoke('nope')).rejects.toBe('Command nope not found');
    expect(shell.bridge.invoke).toHaveBeenCalledWith('get_backend_port', {});
  });

  it('sends channels as their id and delivers their messages in order', async () => {
    const shell = installBridge(async () => null);
    const got: unknown[] = [];
    const channel = new Channel<{ event: string }>((m) => got.push(m));
    await invoke('plugin:updater|download', { rid: 3, onEvent: channel });
    expect(shell.bridge.invoke).toHaveBeenCalledWith('plugin:updater|download', {
      rid: 3,
      onEvent: { __channel__: channel.id },
    });
    shell.send(channel.id, { event: 'Started' });
    channel.onmessage = (m) => got.push(['late', m]);
    shell.send(channel.id, { event: 'Finished' });
    expect(got).toEqual([{ event: 'Started' }, ['late', { event: 'Finished' }]]);
    closeChannel(channel);
    expect(shell.channelCount()).toBe(0);
  });

  it('listens until unlistened, and once only for the first event', async () => {
    const shell = installBridge(async () => null);
    const all: unknown[] = [];
    const first: unknown[] = [];
    const stop = await listen<number>('backend-ready', (e) => all.push(e));
    await once<number>('backend-ready', (e) => first.push(e.payload));
    shell.emit('backend-ready', 8080);
    shell.emit('backend-died', 'gone');
    shell.emit('backend-ready', 8081);
    stop();
    stop();
    shell.emit('backend-ready', 8082);
    expect(all).toEqual([
      { event: 'backend-ready', payload: 8080 },
      { event: 'backend-ready', payload: 8081 },
    ]);
    expect(first).toEqual([8080]);
    expect(shell.listenerCount()).toBe(0);
  });
});
