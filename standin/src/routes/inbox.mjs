// The job-reply inbox: IMAP settings and test, check now, the reading status and the Gmail link.
import { HttpError } from '../router.mjs';
import { GOOGLE_AUTH_URL, createInbox } from '../data/inbox.mjs';
import { moveByReplies } from '../data/applications.mjs';

const TEXT_FIELDS = ['email', 'host', 'label'];

function readFields(body, { needEnabled }) {
  if (!body || typeof body !== 'object') throw new HttpError(422, 'Expected a JSON object');
  for (const f of TEXT_FIELDS) {
    if (body[f] !== undefined && typeof body[f] !== 'string') throw new HttpError(422, `${f} must be text`);
  }
  if (body.password !== undefined && (typeof body.password !== 'string' || body.password === '')) {
    throw new HttpError(422, 'password must be non-empty text when given');
  }
  if (needEnabled && typeof body.enabled !== 'boolean') throw new HttpError(422, 'enabled must be true or false');
  return body;
}

export function register(router, state, { push }) {
  state.inbox ??= createInbox();
  const inbox = () => state.inbox;

  // A sign-in started in the user's browser completes after a while.
  const gmailState = () => {
    const g = inbox().gmail;
    if (g.sign_in === 'waiting' && Date.now() - g.started_at >= inbox().gmailSignInMs) {
      Object.assign(g, { connected: true, email: inbox().gmailAddress, sign_in: '', error: '' });
    }
    return g;
  };

  router.get(
    '/api/settings/inbox',
    () => {
      const i = inbox();
      return { enabled: i.enabled, email: i.email, host: i.host, label: i.label, password_set: Boolean(i.password) };
    },
    { stored: () => inbox() },
  );

  router.put('/api/settings/inbox', ({ body }) => {
    const b = readFields(body, { needEnabled: true });
    const i = inbox();
    i.enabled = b.enabled;
    for (const f of TEXT_FIELDS) if (b[f] !== undefined) i[f] = b[f].trim();
    if (b.password !== undefined) i.password = b.password;
    return { success: true };
  });

  router.post('/api/settings/inbox/test', ({ body }) => {
    const b = readFields(body, { needEnabled: false });
    const email = (b.email ?? '').trim();
    if (!email.includes('@')) return { success: false, message: 'Enter the e-mail address of the mailbox first.' };
    if (!b.password && !inbox().password) {
      return { success: false, message: 'No app password saved yet — type one to test.' };
    }
    const label = (b.label ?? '').trim() || 'Jobs';
    return { success: true, message: `Connected to ${(b.host ?? '').trim() || 'the mail server'} — label "${label}" found.` };
  });

  router.post('/api/settings/inbox/check', () => {
    const i = inbox();
    if (!i.enabled && !gmailState().connected) {
      return { success: false, read: 0, moved: 0, message: 'Reading is off — turn it on or connect Gmail first.' };
    }
    i.checks++;
    const read = i.checks % 3;
    // A reply moves an applied card; every open window hears of it on the status socket.
    const outcomes = read > 0 ? moveByReplies(state, 1) : [];
    const moved = outcomes.length;
    const counted = { rejected: 'rejected', interviewed: 'interview', offer: 'offer' };
    for (const o of outcomes) i.status.counts[counted[o]] = (i.status.counts[counted[o]] ?? 0) + 1;
    if (moved > 0) push('/ws/jobs/status', { type: 'outcomes_updated' });
    i.status.last_check = new Date().toISOString();
    i.status.last_error = '';
    i.status.moved += moved;
    i.status.counts.received = (i.status.counts.received ?? 0) + read;
    return { success: true, read, moved, message: `Read ${read} new email(s).` };
  });

  router.get('/api/settings/inbox/status', () => {
    const i = inbox();
    return { enabled: i.enabled || gmailState().connected, ...structuredClone(i.status) };
  });

  router.get('/api/settings/inbox/google', () => {
    const { connected, email, sign_in, error } = gmailState();
    return { connected, email, sign_in, error };
  });

  router.post('/api/settings/inbox/google/start', () => {
    const g = inbox().gmail;
    Object.assign(g, { sign_in: 'waiting', started_at: Date.now(), error: '' });
    return { url: GOOGLE_AUTH_URL };
  });

  router.post('/api/settings/inbox/google/disconnect', () => {
    Object.assign(inbox().gmail, { connected: false, email: '', sign_in: '', error: '', started_at: null });
    return { success: true };
  });
}
