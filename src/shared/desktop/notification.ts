// Desktop notifications.
import { invoke } from './core';

export type Permission = 'granted' | 'denied' | 'default';

export interface Options {
  title: string;
  body?: string;
  icon?: string;
}

export async function isPermissionGranted(): Promise<boolean> {
  return invoke<boolean>('plugin:notification|is_permission_granted');
}

export async function requestPermission(): Promise<Permission> {
  return invoke<Permission>('plugin:notification|request_permission');
}

export async function sendNotification(options: Options | string): Promise<void> {
  const opts = typeof options === 'string' ? { title: options } : options;
  await invoke('plugin:notification|notify', { options: opts });
}
