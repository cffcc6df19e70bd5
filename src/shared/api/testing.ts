// A stand-in for the shell's bridge, for unit tests.
import { vi } from 'vitest';

type Handler = (args?: Record<string, unknown>) => unknown;

export interface FakeShell {
  invoke: ReturnType<typeof vi.fn>;
  calls: (cmd: string) => number;
  emit: (event: string, payload: unknown) => void;
  listenerCount: (event: string) => number;
  remove: () => void;
}

/** Installs window.__CORVANE_IPC__ answering each command with its handler. */
export function installFakeShell(commands: Record<string, Handler>): FakeShell {
  const listeners = new Map<number, { event: string; handler: (p: unknown) => void }>();
  let nextId = 1;
  const invoke = vi.fn(async (cmd: string, args?: Record<string, unknown>) => {
    const h = commands[cmd];
    if (!h) throw `unknown command ${cmd}`;
    return h(args);
  });
  window.__CORVANE_IPC__ = {
    invoke,
    listen: (event, handler) => {
      const id = nextId++;
      listeners.set(id, { event, handler });
      return id;
    },
    unlisten: (id) => void listeners.delete(id),
    channel: () => nextId++,
    unchannel: () => {},
  };
  return {
    invoke,
    calls: (cmd) => invoke.mock.calls.filter((c) => c[0] === cmd).length,
    emit: (event, payload) => {
      for (const l of [...listeners.values()]) if (l.event === event) l.handler(payload);
    },
    listenerCount: (event) => [...listeners.values()].filter((l) => l.event === event).length,
    remove: () => {
      delete window.__CORVANE_IPC__;
    },
  };
}

export function jsonResponse(status: number, body: unknown, statusText = ''): Response {
  return new Response(JSON.stringify(body), {
    status,
    statusText,
    headers: { 'Content-Type': 'application/json' },
  });
}

/** A fetch that never answers until its signal aborts. */
export function hangingFetch() {
  return vi.fn(
    (_url: string, init?: RequestInit) =>
      new Promise<Response>((_resolve, reject) => {
        const signal = init?.signal;
        if (signal?.aborted) return reject(signal.reason);
        signal?.addEventListener('abort', () => reject(signal.reason), { once: true });
      }),
  );
}
