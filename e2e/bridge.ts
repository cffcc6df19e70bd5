// The fake shell bridge (window.__CORVANE_IPC__) and the seeded storage,
// installed before any of the page's own scripts run.
import { expect, type Page } from '@playwright/test';
import type { Standin } from './standin.ts';

export interface BridgeOptions {
  /** Answers by command name; a command with no answer rejects with "command <name> not allowed". */
  answers?: Record<string, unknown>;
  /** Commands that reject with the given text. */
  failures?: Record<string, string>;
}

export interface ShellCall {
  cmd: string;
  args: unknown;
}

/** The agreement counts as accepted. */
export const ACCEPTED_AGREEMENT: Record<string, string> = {
  'eula.acceptedVersion': '2026-05-09',
  'eula.acceptedAt': '2026-05-10T09:00:00.000Z',
};

/** The answers of a shell whose backend is `standin`, plus `extra`. */
export function bridgeFor(standin: Standin, extra: BridgeOptions = {}): BridgeOptions {
  return {
    answers: {
      get_backend_port: standin.port,
      get_api_key: standin.key,
      get_device_id: '3f1d2c4b-5a69-4c7d-8e9f-0a1b2c3d4e5f',
      exit_app: null,
      restart_app: null,
      retry_backend_spawn: null,
      open_folder: null,
      ...extra.answers,
    },
    failures: extra.failures,
  };
}

interface FakeBridge {
  calls: ShellCall[];
  emit(event: string, payload: unknown): void;
  listenerCount(event: string): number;
}

declare global {
  interface Window {
    __e2eBridge?: FakeBridge;
    __CORVANE_IPC__?: unknown;
  }
}

/** Runs in the page before its own scripts. Storage is seeded once per tab, so a reload keeps what the page stored. */
function pageSetup(setup: { storage: Record<string, string>; bridge: BridgeOptions | null }): void {
  if (!sessionStorage.getItem('__e2e_seeded')) {
    for (const [k, v] of Object.entries(setup.storage)) localStorage.setItem(k, v);
    sessionStorage.setItem('__e2e_seeded', '1');
  }
  if (!setup.bridge) return;
  const { answers = {}, failures = {} } = setup.bridge;
  const listeners = new Map<number, { event: string; handler: (payload: unknown) => void }>();
  const calls: ShellCall[] = [];
  let nextId = 1;
  window.__e2eBridge = {
    calls,
    emit(event, payload) {
      for (const l of [...listeners.values()]) if (l.event === event) l.handler(payload);
    },
    listenerCount(event) {
      return [...listeners.values()].filter((l) => l.event === event).length;
    },
  };
  window.__CORVANE_IPC__ = {
    invoke(cmd: string, args?: unknown) {
      calls.push({ cmd, args });
      if (cmd in failures) return Promise.reject(failures[cmd]);
      if (cmd in answers) return Promise.resolve(answers[cmd]);
      return Promise.reject(`command ${cmd} not allowed`);
    },
    listen(event: string, handler: (payload: unknown) => void) {
      const id = nextId++;
      listeners.set(id, { event, handler });
      return id;
    },
    unlisten(id: number) {
      listeners.delete(id);
    },
    channel() {
      return nextId++;
    },
    unchannel() {},
  };
}

export async function installPageSetup(page: Page, storage: Record<string, string>, bridge: BridgeOptions | null): Promise<void> {
  await page.addInitScript(pageSetup, { storage, bridge });
}

/** Fires a shell event at every listener the page registered. */
export async function emitShellEvent(page: Page, event: string, payload: unknown): Promise<void> {
  await page.evaluate(([e, p]) => window.__e2eBridge!.emit(e, p), [event, payload] as const);
}

/** The commands the page invoked, in order. */
export function shellCalls(page: Page): Promise<ShellCall[]> {
  return page.evaluate(() => window.__e2eBridge!.calls);
}

/** Waits until the page listens for a shell event (the layout registers its listeners after mounting). */
export async function listening(page: Page, event: string): Promise<void> {
  await expect
    .poll(() => page.evaluate((e) => window.__e2eBridge!.listenerCount(e), event), { message: `a listener for ${event}` })
    .toBeGreaterThan(0);
}
