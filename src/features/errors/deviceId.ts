// The anonymous device identifier for hosted crash events.
import { invoke } from '../../shared/desktop/core';

export const DEVICE_ID_KEY = 'corvane.anon_device_id';
export const NO_STORAGE_DEVICE_ID = '00000000-0000-4000-8000-000000000000';

function randomHex(digits: number): string {
  let out = '';
  for (let i = 0; i < digits; i++) out += Math.floor(Math.random() * 16).toString(16);
  return out;
}

function newUuid(): string {
  try {
    if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  } catch {
    // fall through
  }
  return `00000000-0000-4000-8000-${randomHex(12)}`;
}

async function shellDeviceId(): Promise<string | null> {
  try {
    const id = await invoke<unknown>('get_device_id');
    return typeof id === 'string' && id !== '' ? id : null;
  } catch {
    return null;
  }
}

export async function getDeviceId(): Promise<string> {
  const fromShell = await shellDeviceId();
  if (fromShell) return fromShell;
  try {
    const stored = window.localStorage.getItem(DEVICE_ID_KEY);
    if (stored) return stored;
    const id = newUuid();
    window.localStorage.setItem(DEVICE_ID_KEY, id);
    return id;
  } catch {
    return NO_STORAGE_DEVICE_ID;
  }
}
