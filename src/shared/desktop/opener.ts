// Opens web addresses (http, https, mailto, tel) in the user's default program.
import { invoke } from './core';

export async function openUrl(url: string | URL, openWith?: string): Promise<void> {
  await invoke('plugin:opener|open_url', { url: String(url), with: openWith });
}
