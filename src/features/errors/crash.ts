// Render crashes, reported to the hosted telemetry endpoint with the user's consent.
import { ANON_EVENT_URL, APP_VERSION } from '../../shared/api/hosted';
import { getDeviceId } from './deviceId';

export const CRASH_CONSENT_KEY = 'corvane.privacy.crash_reporting_enabled';

export interface ComponentInfo {
  componentStack?: string | null;
}

function crashReportsAllowed(): boolean {
  try {
    return window.localStorage.getItem(CRASH_CONSENT_KEY) === '1';
  } catch {
    return false;
  }
}

function platformName(): string {
  const nav = navigator as Navigator & { userAgentData?: { platform?: string } };
  return nav.userAgentData?.platform || nav.platform || 'web';
}

export function buildHostedCrashEvent(error: unknown, info: ComponentInfo, deviceId: string) {
  const err = error as { message?: unknown; stack?: unknown } | null | undefined;
  const message = typeof err?.message === 'string' && err.message !== '' ? err.message : 'render error';
  const stack = typeof err?.stack === 'string' ? err.stack : '';
  return {
    event_type: 'crash',
    severity: 'fatal',
    app_version: APP_VERSION,
    os: platformName(),
    device_id: deviceId,
    message: message.slice(0, 4000),
    stack: `${stack}\n--componentStack--\n${info.componentStack ?? ''}`.slice(0, 16000),
    occurred_at: Date.now(),
  };
}

export async function reportRenderCrash(error: unknown, info: ComponentInfo): Promise<void> {
  try {
    if (!crashReportsAllowed()) return;
    const deviceId = await getDeviceId();
    await fetch(ANON_EVENT_URL, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Tlm-Device': deviceId },
      body: JSON.stringify(buildHostedCrashEvent(error, info, deviceId)),
      keepalive: true,
      credentials: 'omit',
    });
  } catch {
    // Best effort only.
  }
}
