// The job-replies section: its form, the fixed mail filter, and the reading status texts.
import type { InboxSettings, InboxStatus } from '../../shared/domain/inbox';
import { formatDateTime } from '../../shared/stores/clock';
import { countOf } from '../../shared/domain/countText';

export interface RepliesForm {
  enabled: boolean;
  email: string;
  host: string;
  label: string;
  /** Typed only; never filled from the backend. */
  password: string;
}

export const MAIL_SERVICES: readonly { host: string; label: string }[] = [
  { host: 'imap.mail.yahoo.com', label: 'Yahoo' },
  { host: 'imap.mail.me.com', label: 'iCloud' },
  { host: 'imap.fastmail.com', label: 'Fastmail' },
  { host: 'imap.gmail.com', label: 'Gmail (app password)' },
];

export const DEFAULT_REPLIES_FORM: RepliesForm = {
  enabled: false,
  email: '',
  host: MAIL_SERVICES[0].host,
  label: 'Jobs',
  password: '',
};

/** What the read says, as the form holds it. */
export function repliesFromRead(read: InboxSettings): RepliesForm {
  return { enabled: read.enabled, email: read.email, host: read.host, label: read.label, password: '' };
}

const SENDERS = [
  'greenhouse.io',
  'us.greenhouse-mail.io',
  'hire.lever.co',
  'myworkday.com',
  'icims.com',
  'smartrecruiters.com',
  'jobvite.com',
  'ashbyhq.com',
  'bamboohr.com',
  'taleo.net',
  'successfactors.com',
  'workablemail.com',
  'breezy.hr',
  'recruitee.com',
  'applytojob.com',
  'paylocity.com',
  'ultipro.com',
  'indeed.com',
  'indeedemail.com',
  'dice.com',
  'ziprecruiter.com',
  'glassdoor.com',
  'careerbuilder.com',
  'wellfound.com',
  'jobs-noreply@linkedin.com',
];

const SUBJECTS = ['"your application"', '"application received"', '"thank you for applying"', 'interview'];

/** The Gmail search expression that picks out job e-mail, for the user's mail filter. */
export const MAIL_FILTER = `from:(${SENDERS.join(' OR ')}) OR subject:(${SUBJECTS.join(' OR ')})`;

const COUNT_WORDS: Record<string, string> = {
  rejected: 'rejections',
  interview: 'interview invites',
  offer: 'offers',
  received: 'confirmations',
};

export const countWord = (key: string) => COUNT_WORDS[key] ?? key;

export interface StatusTexts {
  lastCheck: string;
  /** "" when nothing moved. */
  moved: string;
  /** "" when nothing was seen. */
  seen: string;
  unmatchedTitle: string;
  unmatched: string[];
}

export const MAX_UNMATCHED_SHOWN = 8;

export function statusTexts(status: InboxStatus, hour12: boolean): StatusTexts {
  const when = status.lastCheck === null ? 'not yet' : formatDateTime(status.lastCheck, hour12) || status.lastCheck;
  const seen = Object.entries(status.counts)
    .filter(([key, n]) => key !== 'unknown' && n !== 0)
    .map(([key, n]) => `${n} ${countWord(key)}`);
  return {
    lastCheck: `Last check: ${when}.`,
    moved: status.moved > 0 ? `${countOf(status.moved, 'job')} moved in the last 30 days. ` : '',
    seen: seen.length > 0 ? `Seen: ${seen.join(', ')}.` : '',
    unmatchedTitle: `Not matched to a job (${status.unmatched.length})`,
    unmatched: status.unmatched
      .slice(0, MAX_UNMATCHED_SHOWN)
      .map((m) => `${countWord(m.category)}: ${m.subject || '(no subject)'} · ${m.senderDomain}`),
  };
}

export const checkedText = (read: number, moved: number) =>
  `Checked: ${countOf(read, 'new email')}, ${countOf(moved, 'job')} moved.`;
