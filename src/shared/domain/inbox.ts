// The job-reply inbox connection: IMAP settings, test, check now, the reading
// status, and the Gmail link made through the user's browser. The settings
// and pipeline pages word their own toasts; the operations here report
// failures by rejecting.
import { queryOptions, useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useMutation } from '../query/mutation';
import { apiClient } from '../api/client';
import { openExternal } from '../desktop/openExternal';
import { inboxKeys } from './inboxKeys';
import { asObject, flag, num, text, textOrNull } from './json';

export const DEFAULT_IMAP_HOST = 'imap.gmail.com';
export const DEFAULT_INBOX_LABEL = 'Jobs';

export const INBOX_STATUS_POLL_MS = 20_000;
export const GMAIL_WAITING_POLL_MS = 2_000;
export const GMAIL_IDLE_POLL_MS = 60_000;

export { inboxKeys };

export interface InboxSettings {
  enabled: boolean;
  email: string;
  host: string;
  label: string;
  passwordSet: boolean;
}

export interface UnmatchedMail {
  id: string | number | null;
  receivedAt: string | null;
  senderDomain: string;
  category: string;
  subject: string;
}

export interface InboxStatus {
  enabled: boolean;
  lastCheck: string | null;
  lastError: string;
  counts: Record<string, number>;
  moved: number;
  unmatched: UnmatchedMail[];
}

export interface GmailConnection {
  connected: boolean;
  email: string;
  /** "waiting" while an authorisation runs in the user's browser. */
  signIn: string;
  error: string;
}

/** What the user entered; an empty password keeps the stored one. */
export interface InboxSettingsInput {
  enabled: boolean;
  email: string;
  host: string;
  label: string;
  password?: string;
}

export type InboxTestInput = Omit<InboxSettingsInput, 'enabled'>;

export interface InboxTestResult {
  success: boolean;
  message: string;
}

export interface InboxCheckResult {
  success: boolean;
  /** New e-mails read. */
  read: number;
  /** Jobs moved. */
  moved: number;
  message: string;
}

export function parseInboxSettings(answer: unknown): InboxSettings {
  const a = asObject(answer) ?? {};
  return {
    enabled: flag(a.enabled),
    email: text(a.email),
    host: textOrNull(a.host) ?? DEFAULT_IMAP_HOST,
    label: textOrNull(a.label) ?? DEFAULT_INBOX_LABEL,
    passwordSet: flag(a.password_set),
  };
}

export function parseInboxStatus(answer: unknown): InboxStatus {
  const a = asObject(answer) ?? {};
  const counts: Record<string, number> = {};
  for (const [k, v] of Object.entries(asObject(a.counts) ?? {})) {
    if (typeof v === 'number' && Number.isFinite(v)) counts[k] = v;
  }
  const unmatched = (Array.isArray(a.unmatched) ? a.unmatched : []).map((entry): UnmatchedMail => {
    const m = asObject(entry) ?? {};
    return {
      id: typeof m.id === 'string' || typeof m.id === 'number' ? m.id : null,
      receivedAt: text(m.received_at, null),
      senderDomain: text(m.sender_domain),
      category: text(m.category),
      subject: text(m.subject),
    };
  });
  return {
    enabled: flag(a.enabled),
    lastCheck: textOrNull(a.last_check),
    lastError: text(a.last_error),
    counts,
    moved: num(a.moved),
    unmatched,
  };
}

export function parseGmailConnection(answer: unknown): GmailConnection {
  const a = asObject(answer) ?? {};
  return {
    connected: flag(a.connected),
    email: text(a.email),
    signIn: text(a.sign_in),
    error: text(a.error),
  };
}

export function parseCheckResult(answer: unknown): InboxCheckResult {
  const a = asObject(answer) ?? {};
  return { success: flag(a.success), read: num(a.read), moved: num(a.moved), message: text(a.message) };
}

export function parseTestResult(answer: unknown): InboxTestResult {
  const a = asObject(answer) ?? {};
  return { success: flag(a.success), message: text(a.message) };
}

/** The body of a test: the password only when the user typed one. */
export function inboxTestBody(input: InboxTestInput): Record<string, unknown> {
  const body: Record<string, unknown> = { email: input.email, host: input.host, label: input.label };
  if (input.password) body.password = input.password;
  return body;
}

/** The body of a save: the password only when the user typed one. */
export function inboxSettingsBody(input: InboxSettingsInput): Record<string, unknown> {
  return { enabled: input.enabled, ...inboxTestBody(input) };
}

/** How often the Gmail state is asked for: often while the user signs in. */
export function gmailPollInterval(state: GmailConnection | undefined): number {
  return state?.signIn === 'waiting' ? GMAIL_WAITING_POLL_MS : GMAIL_IDLE_POLL_MS;
}

export const fetchInboxSettings = async () => parseInboxSettings(await apiClient.get('/api/settings/inbox'));
export const fetchInboxStatus = async () => parseInboxStatus(await apiClient.get('/api/settings/inbox/status'));
export const fetchGmailConnection = async () =>
  parseGmailConnection(await apiClient.get('/api/settings/inbox/google'));

export async function saveInboxSettings(input: InboxSettingsInput): Promise<void> {
  await apiClient.put('/api/settings/inbox', inboxSettingsBody(input));
}

export async function testInbox(input: InboxTestInput): Promise<InboxTestResult> {
  return parseTestResult(await apiClient.post('/api/settings/inbox/test', inboxTestBody(input)));
}

export async function checkInboxNow(): Promise<InboxCheckResult> {
  return parseCheckResult(await apiClient.post('/api/settings/inbox/check', {}));
}

/** Asks the backend for the Google authorisation address and opens it in the user's browser. */
export async function connectGmail(): Promise<string> {
  const answer = asObject(await apiClient.post('/api/settings/inbox/google/start', {})) ?? {};
  const url = text(answer.url);
  if (!url || !(await openExternal(url))) {
    throw new Error('the backend gave no usable Google sign-in address');
  }
  return url;
}

export async function disconnectGmail(): Promise<void> {
  await apiClient.post('/api/settings/inbox/google/disconnect', {});
}

/** Every inbox read: settings, status and the Gmail state. */
export const refreshInbox = (client: QueryClient) => client.invalidateQueries({ queryKey: inboxKeys.all });

export interface InboxQueryOptions {
  /** Run the query (default true). */
  enabled?: boolean;
}

export const inboxSettingsQuery = queryOptions({ queryKey: inboxKeys.settings, queryFn: fetchInboxSettings });

export function useInboxSettings({ enabled = true }: InboxQueryOptions = {}) {
  return useQuery({ ...inboxSettingsQuery, enabled });
}

export function useInboxStatus({ enabled = true }: InboxQueryOptions = {}) {
  return useQuery({
    queryKey: inboxKeys.status,
    queryFn: fetchInboxStatus,
    enabled,
    refetchInterval: INBOX_STATUS_POLL_MS,
  });
}

export function useGmailConnection({ enabled = true }: InboxQueryOptions = {}) {
  return useQuery({
    queryKey: inboxKeys.gmail,
    queryFn: fetchGmailConnection,
    enabled,
    refetchInterval: (query) => gmailPollInterval(query.state.data),
  });
}

const handled = { handlesError: true } as const;

/** The inbox operations; each refreshes what it changes. */
export function useInboxActions() {
  const client = useQueryClient();
  const save = useMutation({
    mutationFn: saveInboxSettings,
    meta: handled,
    onSuccess: () => refreshInbox(client),
  });
  const test = useMutation({ mutationFn: testInbox, meta: handled });
  const checkNow = useMutation({
    mutationFn: checkInboxNow,
    meta: handled,
    onSuccess: () => {
      void client.invalidateQueries({ queryKey: ['jobs'] });
      return client.invalidateQueries({ queryKey: inboxKeys.status, exact: true });
    },
  });
  const connect = useMutation({
    mutationFn: connectGmail,
    meta: handled,
    onSuccess: () => client.invalidateQueries({ queryKey: inboxKeys.gmail, exact: true }),
  });
  // Disconnecting changes the Gmail state and the reading status as well as the settings.
  const disconnect = useMutation({
    mutationFn: disconnectGmail,
    meta: handled,
    onSuccess: () => refreshInbox(client),
  });
  return { save, test, checkNow, connectGmail: connect, disconnectGmail: disconnect };
}

export interface UseInboxOptions {
  settings?: boolean;
  status?: boolean;
  gmail?: boolean;
}

/** The inbox connection for a page: the reads it asks for (all by default) and every operation. */
export function useInbox({ settings = true, status = true, gmail = true }: UseInboxOptions = {}) {
  return {
    settings: useInboxSettings({ enabled: settings }),
    status: useInboxStatus({ enabled: status }),
    gmail: useGmailConnection({ enabled: gmail }),
    ...useInboxActions(),
  };
}
