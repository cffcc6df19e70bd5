// Command invocation and progress channels over the shell's IPC bridge.
// Outside the desktop shell every call rejects with a clear Error, so callers
// can fall back to browser behaviour.

export interface CorvaneIpc {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): number;
  unlisten(id: number): void;
  channel(onmessage: (message: unknown) => void): number;
  unchannel(id: number): void;
}

declare global {
  interface Window {
    __CORVANE_IPC__?: CorvaneIpc;
  }
}

/** The bridge the shell injects, or undefined in an ordinary browser. */
export function ipc(): CorvaneIpc | undefined {
  if (typeof window === 'undefined') return undefined;
  const bridge = window.__CORVANE_IPC__;
  return bridge && typeof bridge.invoke === 'function' ? bridge : undefined;
}

export function isDesktop(): boolean {
  return ipc() !== undefined;
}

/** The Error every call gives when the page runs outside the desktop shell. */
export function notDesktopError(what: string): Error {
  return new Error(`${what} is only available in the Corvane desktop app`);
}

// Channels (and anything else with toJSON) become their JSON form, whatever
// way the bridge carries the arguments.
function toWire(args: Record<string, unknown>): Record<string, unknown> {
  return JSON.parse(JSON.stringify(args)) as Record<string, unknown>;
}

export async function invoke<T = unknown>(
  cmd: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const bridge = ipc();
  if (!bridge) throw notDesktopError(`"${cmd}"`);
  return (await bridge.invoke(cmd, toWire(args))) as T;
}

let localChannelIds = 0;

/** Receives progress messages from a long command, in order. */
export class Channel<T> {
  readonly id: number;
  onmessage: (m: T) => void;

  constructor(onmessage?: (m: T) => void) {
    this.onmessage = onmessage ?? (() => {});
    const bridge = ipc();
    // Outside the shell the channel never receives anything; it still gets a
    // unique id so it can be passed around and serialised.
    this.id = bridge
      ? bridge.channel((message) => this.onmessage(message as T))
      : --localChannelIds;
  }

  toJSON(): { __channel__: number } {
    return { __channel__: this.id };
  }
}

/** Stops delivery to a channel once its command is done. */
export function closeChannel<T>(channel: Channel<T>): void {
  const bridge = ipc();
  if (bridge && channel.id >= 0) bridge.unchannel(channel.id);
}
