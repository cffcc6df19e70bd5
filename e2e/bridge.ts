// The fake shell bridge (window.__CORVANE_IPC__) and the seeded storage,
// installed before any of the page's own scripts run.
import { expect, type Page } from '@playwright/test';
import { AGREEMENT_VERSION } from '../src/features/agreement/agreementText.ts';
import type { Standin } from './standin.ts';

export { AGREEMENT_VERSION };

export interface BridgeOptions {
  /** Answers by command name; a command with no answer rejects with "command <name> not allowed". */
  answers?: Record<string, unknown>;
  /** Commands that reject with the given text. */
  failures?: Record<string, string>;
  /** Commands that answer only when the test says so (`releaseCommand`), for work that takes a while. */
  held?: string[];
}

export interface ShellCall {
  cmd: string;
  args: unknown;
}

/** The agreement counts as accepted and the guided tour as seen: a returning user, with nothing over the shell. */
export const ACCEPTED_AGREEMENT: Record<string, string> = {
  'eula.acceptedVersion': AGREEMENT_VERSION,
  'eula.acceptedAt': '2026-05-10T09:00:00.000Z',
  'corvane.tutorial.dismissed.v1': 'true',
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
    held: extra.held,
  };
}

interface FakeBridge {
  calls: ShellCall[];
  emit(event: string, payload: unknown): void;
  listenerCount(event: string): number;
  /** Delivers a message to a progress channel the page opened. */
  send(channel: number, message: unknown): void;
  /** Settles the oldest held call of a command; false when none is held. */
  release(cmd: string, outcome: { value?: unknown; error?: string }): boolean;
  heldCount(cmd: string): number;
  /** What a command answers from now on. */
  answer(cmd: string, value: unknown): void;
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
  const { answers = {}, failures = {}, held = [] } = setup.bridge;
  const listeners = new Map<number, { event: string; handler: (payload: unknown) => void }>();
  const channels = new Map<number, (message: unknown) => void>();
  const waiting: { cmd: string; resolve: (v: unknown) => void; reject: (e: unknown) => void }[] = [];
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
    send(channel, message) {
      channels.get(channel)?.(message);
    },
    release(cmd, outcome) {
      const at = waiting.findIndex((w) => w.cmd === cmd);
      if (at < 0) return false;
      const [call] = waiting.splice(at, 1);
      if (outcome.error !== undefined) call.reject(outcome.error);
      else call.resolve(outcome.value ?? null);
      return true;
    },
    heldCount(cmd) {
      return waiting.filter((w) => w.cmd === cmd).length;
    },
    answer(cmd, value) {
      delete failures[cmd];
      answers[cmd] = value;
    },
  };
  window.__CORVANE_IPC__ = {
    invoke(cmd: string, args?: unknown) {
      calls.push({ cmd, args });
      if (held.includes(cmd)) return new Promise((resolve, reject) => waiting.push({ cmd, resolve, reject }));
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
    channel(onmessage: (message: unknown) => void) {
      const id = nextId++;
      channels.set(id, onmessage);
      return id;
    },
    unchannel(id: number) {
      channels.delete(id);
    },
  };
}

export async function installPageSetup(page: Page, storage: Record<string, string>, bridge: BridgeOptions | null): Promise<void> {
  await page.addInitScript(pageSetup, { storage, bridge });
}

/** Fires a shell event at every listener the page registered. */
export async function emitShellEvent(page: Page, event: string, payload: unknown): Promise<void> {
  await page.evaluate(([e, p]) => window.__e2eBridge!.emit(e, p), [event, payload] as const);
}

/** What the page's shell answers to `cmd` from now on (a backend started again has a new port and key). */
export async function answerCommand(page: Page, cmd: string, value: unknown): Promise<void> {
  await page.evaluate(([c, v]) => window.__e2eBridge!.answer(c, v), [cmd, value] as const);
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

/** Waits until the page has made a held call of `cmd`, then settles it with a value or an error text. */
export async function releaseCommand(page: Page, cmd: string, outcome: { value?: unknown; error?: string } = {}): Promise<void> {
  await expect.poll(() => page.evaluate((c) => window.__e2eBridge!.heldCount(c), cmd), { message: `a held ${cmd} call` }).toBeGreaterThan(0);
  await page.evaluate(([c, o]) => window.__e2eBridge!.release(c, o), [cmd, outcome] as const);
}

/** The progress channel the page passed to its latest call of `cmd` (as `onEvent`). */
export async function channelOf(page: Page, cmd: string): Promise<number> {
  let id = -1;
  await expect
    .poll(async () => {
      const calls = (await shellCalls(page)).filter((c) => c.cmd === cmd);
      id = (calls.at(-1)?.args as { onEvent?: { __channel__?: number } } | undefined)?.onEvent?.__channel__ ?? -1;
      return id;
    }, { message: `a ${cmd} call with a channel` })
    .toBeGreaterThan(0);
  return id;
}

/** Delivers a message to a progress channel the page opened. */
export async function sendToChannel(page: Page, channel: number, message: unknown): Promise<void> {
  await page.evaluate(([c, m]) => window.__e2eBridge!.send(c, m), [channel, message] as const);
}
