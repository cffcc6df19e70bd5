// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetBackendStateForTests } from '../api/backend';
import { installFakeShell, type FakeShell } from '../api/testing';
import { FakeWebSocket } from './fakeWebSocket';
import { closeAllSockets, openSocketCount, resetSocketsForTests, useBackendSocket } from './socket';

let shell: FakeShell;

beforeEach(() => {
  vi.useFakeTimers();
  resetBackendStateForTests();
  resetSocketsForTests();
  FakeWebSocket.reset();
  vi.stubGlobal('WebSocket', FakeWebSocket);
  shell = installFakeShell({ get_backend_port: () => 4321, get_api_key: () => 'k-1' });
});

afterEach(() => {
  shell.remove();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const flush = () => act(() => vi.advanceTimersByTimeAsync(0));

describe('useBackendSocket', () => {
  it('connects with the key in the sub-protocol and reopens 3 s after the server closes it', async () => {
    const { result } = renderHook(() => useBackendSocket('/ws/jobs/status'));
    await flush();
    expect(FakeWebSocket.instances).toHaveLength(1);
    const first = FakeWebSocket.last;
    expect(first.url).toBe('ws://127.0.0.1:4321/ws/jobs/status');
    expect(first.protocols).toEqual(['api-key.k-1']);
    expect(result.current.status).toBe('connecting');

    act(() => first.serverOpen());
    expect(result.current.status).toBe('open');

    act(() => first.serverClose());
    expect(result.current.status).toBe('closed');
    expect(openSocketCount()).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(2999));
    expect(FakeWebSocket.instances).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(FakeWebSocket.instances).toHaveLength(2);
    expect(FakeWebSocket.last.url).toBe(first.url);
  });

  it.each([
    ['refused before it opened (a backend started again with a new key)', false, 'api-key.k-2', 2],
    ['closed after it was open', true, 'api-key.k-1', 1],
  ])('reconnects a socket %s with the key of now', async (_label, wasOpen, protocol, lookups) => {
    let key = 'k-1';
    shell.remove();
    shell = installFakeShell({ get_backend_port: () => 4321, get_api_key: () => key });
    renderHook(() => useBackendSocket('/ws/jobs/status'));
    await flush();
    const first = FakeWebSocket.last;
    expect(first.protocols).toEqual(['api-key.k-1']);
    key = 'k-2';
    if (wasOpen) act(() => first.serverOpen());
    act(() => first.serverClose());
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(FakeWebSocket.instances).toHaveLength(2);
    expect(FakeWebSocket.last.protocols).toEqual([protocol]);
    expect(shell.calls('get_api_key')).toBe(lookups);
  });

  it('tells the screen when it opens again after a connection closed or failed, never at the first open', async () => {
    const onReconnect = vi.fn();
    FakeWebSocket.failNext = 1;
    renderHook(() => useBackendSocket('/ws/jobs/status', { onReconnect }));
    await flush();
    // The first connection could not be made; the next one opens.
    await act(() => vi.advanceTimersByTimeAsync(3000));
    act(() => FakeWebSocket.last.serverOpen());
    expect(onReconnect).toHaveBeenCalledTimes(1);

    act(() => FakeWebSocket.last.serverClose());
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(onReconnect).toHaveBeenCalledTimes(1);
    act(() => FakeWebSocket.last.serverOpen());
    expect(onReconnect).toHaveBeenCalledTimes(2);

    const other = vi.fn();
    renderHook(() => useBackendSocket('/ws/logs/all', { onReconnect: other }));
    await flush();
    act(() => FakeWebSocket.last.serverOpen());
    expect(other).not.toHaveBeenCalled();
  });

  it('asks for no sub-protocol without a key and puts a slash before a bare path', async () => {
    shell.remove();
    resetBackendStateForTests();
    shell = installFakeShell({ get_backend_port: () => 4321, get_api_key: () => null });
    renderHook(() => useBackendSocket('ws/logs/all'));
    await flush();
    expect(FakeWebSocket.last.url).toBe('ws://127.0.0.1:4321/ws/logs/all');
    expect(FakeWebSocket.last.protocols).toEqual([]);
  });

  it('closes every socket with 1000 "app-quitting" on quitting, and none reopens', async () => {
    const a = renderHook(() => useBackendSocket('/ws/jobs/status'));
    renderHook(() => useBackendSocket('/ws/logs/linkedin'));
    await flush();
    const [s1, s2] = FakeWebSocket.instances;
    act(() => s1.serverOpen());
    act(() => closeAllSockets());
    expect(s1.closedWith).toEqual({ code: 1000, reason: 'app-quitting' });
    expect(s2.closedWith).toEqual({ code: 1000, reason: 'app-quitting' });
    expect(openSocketCount()).toBe(0);

    await act(() => vi.advanceTimersByTimeAsync(30_000));
    renderHook(() => useBackendSocket('/ws/logs/all'));
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(FakeWebSocket.instances).toHaveLength(2);
    expect(a.result.current.status).not.toBe('open');
  });

  it('hands parsed messages on, drops ones that are not JSON and survives a failing reader', async () => {
    const seen: unknown[] = [];
    const onMessage = vi.fn((m: unknown) => {
      seen.push(m);
      throw new Error('reader bug');
    });
    const { result } = renderHook(() => useBackendSocket('/ws/jobs/status', { onMessage }));
    await flush();
    const ws = FakeWebSocket.last;
    act(() => ws.serverOpen());
    act(() => ws.serverSend({ type: 'a' }));
    act(() => ws.serverSend('not json {'));
    act(() => ws.serverSend({ type: 'b' }));
    expect(seen).toEqual([{ type: 'a' }, { type: 'b' }]);
    expect(result.current.lastMessage).toEqual({ type: 'b' });
    expect(result.current.status).toBe('open');
  });

  it('closes its socket when the screen goes away and never reconnects it', async () => {
    const { unmount } = renderHook(() => useBackendSocket('/ws/jobs/status'));
    await flush();
    const ws = FakeWebSocket.last;
    act(() => ws.serverOpen());
    unmount();
    expect(ws.readyState).toBe(FakeWebSocket.CLOSED);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(FakeWebSocket.instances).toHaveLength(1);
  });

  it('reconnects after a socket that cannot even be created', async () => {
    FakeWebSocket.failNext = 1;
    const { result } = renderHook(() => useBackendSocket('/ws/jobs/status'));
    await flush();
    expect(result.current.status).toBe('error');
    expect(FakeWebSocket.instances).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(FakeWebSocket.instances).toHaveLength(1);
  });

  it('opens nothing when disabled or without a path, and reopens when the path changes', async () => {
    const { rerender } = renderHook(({ path, enabled }) => useBackendSocket(path, { enabled }), {
      initialProps: { path: null as string | null, enabled: true },
    });
    await flush();
    rerender({ path: '/ws/logs/dice', enabled: false });
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(FakeWebSocket.instances).toHaveLength(0);

    rerender({ path: '/ws/logs/dice', enabled: true });
    await flush();
    const dice = FakeWebSocket.last;
    rerender({ path: '/ws/logs/indeed', enabled: true });
    await flush();
    expect(dice.readyState).toBe(FakeWebSocket.CLOSED);
    expect(FakeWebSocket.last.url).toBe('ws://127.0.0.1:4321/ws/logs/indeed');
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(FakeWebSocket.instances).toHaveLength(2);
  });
});
