// Listening for the events the shell emits ("backend-ready", "app-quitting", ...).
import { ipc, notDesktopError } from './core';

export type ShellEvent<T> = { event: string; payload: T };

export type UnlistenFn = () => void;

export async function listen<T>(
  event: string,
  handler: (e: ShellEvent<T>) => void,
): Promise<UnlistenFn> {
  const bridge = ipc();
  if (!bridge) throw notDesktopError(`Listening for "${event}"`);
  let active = true;
  const id = bridge.listen(event, (payload) => {
    if (active) handler({ event, payload: payload as T });
  });
  return () => {
    if (!active) return;
    active = false;
    bridge.unlisten(id);
  };
}

/** Like listen, but the handler runs for the first event only. */
export async function once<T>(
  event: string,
  handler: (e: ShellEvent<T>) => void,
): Promise<UnlistenFn> {
  let unlisten: UnlistenFn | undefined;
  let fired = false;
  unlisten = await listen<T>(event, (e) => {
    if (fired) return;
    fired = true;
    unlisten?.();
    handler(e);
  });
  return unlisten;
}
