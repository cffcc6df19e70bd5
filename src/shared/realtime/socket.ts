// Backend WebSockets: the key travels in the sub-protocol; sockets reconnect by
// themselves, with the key of the moment, until the screen goes away or the
// application quits.
import { useEffect, useRef, useState } from 'react';
import { dropRefusedApiKey, getApiKey, resolveBackendUrl } from '../api/backend';

export type SocketStatus = 'closed' | 'connecting' | 'open' | 'error';

export interface BackendSocketOptions {
  enabled?: boolean;
  reconnectMs?: number;
  onMessage?: (message: unknown) => void;
  /** Called when the socket opens again after a connection failed or closed. */
  onReconnect?: () => void;
}

export interface BackendSocketState {
  status: SocketStatus;
  lastMessage: unknown;
}

const openSockets = new Set<WebSocket>();
let quitting = false;

export function isQuitting(): boolean {
  return quitting;
}

/** Closes every socket for good; nothing connects again until the page reloads. */
export function closeAllSockets(): void {
  quitting = true;
  for (const ws of openSockets) {
    try {
      ws.close(1000, 'app-quitting');
    } catch {
      // Closing is best effort.
    }
  }
  openSockets.clear();
}

export function openSocketCount(): number {
  return openSockets.size;
}

export function resetSocketsForTests(): void {
  openSockets.clear();
  quitting = false;
}

async function socketUrl(path: string): Promise<string> {
  const base = (await resolveBackendUrl()).replace(/^http/, 'ws');
  return base + (path.startsWith('/') ? path : `/${path}`);
}

export function useBackendSocket(
  path: string | null | undefined,
  options: BackendSocketOptions = {},
): BackendSocketState {
  const { enabled = true, reconnectMs = 3000, onMessage, onReconnect } = options;
  const [status, setStatus] = useState<SocketStatus>('closed');
  const [lastMessage, setLastMessage] = useState<unknown>(null);
  const onMessageRef = useRef(onMessage);
  onMessageRef.current = onMessage;
  const onReconnectRef = useRef(onReconnect);
  onReconnectRef.current = onReconnect;

  useEffect(() => {
    if (!path || !enabled) return;

    let ended = false;
    let socket: WebSocket | null = null;
    let reconnectTimer: ReturnType<typeof setTimeout> | null = null;
    // A connection failed or closed since the socket was last open.
    let interrupted = false;

    const scheduleReconnect = () => {
      interrupted = true;
      if (ended || quitting) return;
      if (reconnectTimer !== null) clearTimeout(reconnectTimer);
      reconnectTimer = setTimeout(() => {
        reconnectTimer = null;
        void connect();
      }, reconnectMs);
    };

    const connect = async () => {
      if (ended || quitting) return;
      setStatus('connecting');
      let key: string | null = null;
      try {
        key = await getApiKey();
      } catch {
        key = null;
      }
      if (ended || quitting) return;

      let ws: WebSocket;
      try {
        const url = await socketUrl(path);
        if (ended || quitting) return;
        ws = key ? new WebSocket(url, [`api-key.${key}`]) : new WebSocket(url);
      } catch {
        setStatus('error');
        scheduleReconnect();
        return;
      }
      socket = ws;
      openSockets.add(ws);
      let opened = false;

      ws.onopen = () => {
        opened = true;
        if (ended) {
          ws.close();
          return;
        }
        setStatus('open');
        if (interrupted) {
          interrupted = false;
          try {
            onReconnectRef.current?.();
          } catch {
            // A reader's failure must not break the socket.
          }
        }
      };
      ws.onmessage = (ev: MessageEvent) => {
        let message: unknown = ev.data;
        if (typeof ev.data === 'string') {
          try {
            message = JSON.parse(ev.data);
          } catch {
            return;
          }
        }
        if (ended) return;
        setLastMessage(message);
        try {
          onMessageRef.current?.(message);
        } catch {
          // A reader's failure must not break the socket.
        }
      };
      ws.onerror = () => {
        if (!ended) setStatus('error');
      };
      ws.onclose = () => {
        openSockets.delete(ws);
        if (ended) return;
        // The page is not told why an upgrade failed: a backend started again
        // refuses the old key, so the next connection asks for the key afresh.
        if (!opened) dropRefusedApiKey(key);
        setStatus('closed');
        scheduleReconnect();
      };
    };

    void connect();

    return () => {
      ended = true;
      if (reconnectTimer !== null) clearTimeout(reconnectTimer);
      if (socket) {
        openSockets.delete(socket);
        if (socket.readyState !== WebSocket.CLOSED && socket.readyState !== WebSocket.CLOSING) {
          try {
            socket.close();
          } catch {
            // already gone
          }
        }
      }
    };
  }, [path, enabled, reconnectMs]);

  return { status, lastMessage };
}
