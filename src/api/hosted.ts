// The maker's hosted services.
export const TELEMETRY_ORIGIN = 'https://telemetry.corvane.app';
export const API_HOST_ORIGIN = 'https://api.corvane.app';

export const ANON_EVENT_URL = `${TELEMETRY_ORIGIN}/v1/anon-event`;
export const PLATFORM_HEALTH_URL = `${API_HOST_ORIGIN}/platform-health`;

export const APP_VERSION = '0.1.101';
