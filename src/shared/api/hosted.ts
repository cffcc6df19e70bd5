// The maker's hosted services. The API host and the web site are fixed when the
// interface is built (CORVANE_API_ORIGIN, CORVANE_SITE_ORIGIN), as in the shell.
declare const __CORVANE_API_ORIGIN__: string;
declare const __CORVANE_SITE_ORIGIN__: string;

export const TELEMETRY_ORIGIN = 'https://telemetry.corvane.app';
export const API_HOST_ORIGIN = __CORVANE_API_ORIGIN__;
export const SITE_ORIGIN = __CORVANE_SITE_ORIGIN__;

export const ANON_EVENT_URL = `${TELEMETRY_ORIGIN}/v1/anon-event`;
export const PLATFORM_HEALTH_URL = `${API_HOST_ORIGIN}/platform-health`;
export const PROXY_GUIDE_URL = `${SITE_ORIGIN}/proxy-setup/`;

export const APP_VERSION = '0.1.101';
