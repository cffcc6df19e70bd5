// Signed self-update: check the manifest, download with progress, install.
import { Channel, closeChannel, invoke } from './core';

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

interface UpdateMetadata {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string | null;
  body?: string | null;
  rawJson: Record<string, unknown>;
}

// Shell messages carry null for an unknown length.
function normalise(message: unknown): DownloadEvent {
  const m = message as { event: string; data?: { contentLength?: number | null; chunkLength?: number } };
  if (m.event === 'Started') {
    const length = m.data?.contentLength;
    return { event: 'Started', data: typeof length === 'number' ? { contentLength: length } : {} };
  }
  if (m.event === 'Progress') return { event: 'Progress', data: { chunkLength: m.data?.chunkLength ?? 0 } };
  return { event: 'Finished' };
}

export class Update {
  readonly available = true;
  readonly rid: number;
  readonly currentVersion: string;
  readonly version: string;
  readonly date?: string;
  readonly body?: string;
  readonly rawJson: Record<string, unknown>;

  constructor(meta: UpdateMetadata) {
    this.rid = meta.rid;
    this.currentVersion = meta.currentVersion;
    this.version = meta.version;
    this.date = meta.date ?? undefined;
    this.body = meta.body ?? undefined;
    this.rawJson = meta.rawJson;
  }

  /** Downloads the update and verifies its signature. */
  async download(onEvent?: (progress: DownloadEvent) => void): Promise<void> {
    await this.withProgress('plugin:updater|download', onEvent);
  }

  /** Installs a downloaded update; the application then needs a restart. */
  async install(): Promise<void> {
    await invoke('plugin:updater|install', { rid: this.rid });
  }

  async downloadAndInstall(onEvent?: (progress: DownloadEvent) => void): Promise<void> {
    await this.withProgress('plugin:updater|download_and_install', onEvent);
  }

  /** Frees the shell's copy of the update. */
  async close(): Promise<void> {
    await invoke('plugin:resources|close', { rid: this.rid });
  }

  private async withProgress(cmd: string, onEvent?: (progress: DownloadEvent) => void): Promise<void> {
    const channel = new Channel<unknown>((m) => onEvent?.(normalise(m)));
    try {
      await invoke(cmd, { rid: this.rid, onEvent: channel });
    } finally {
      closeChannel(channel);
    }
  }
}

/** The newer update the manifest announces, or null when up to date. */
export async function check(): Promise<Update | null> {
  const meta = await invoke<UpdateMetadata | null>('plugin:updater|check');
  return meta ? new Update(meta) : null;
}
