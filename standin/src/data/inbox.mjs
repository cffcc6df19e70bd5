// Demo state of the job-reply inbox: IMAP settings, the Gmail link and the reading status.

export const GOOGLE_AUTH_URL =
  'https://accounts.google.com/o/oauth2/v2/auth?client_id=corvane-standin&scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fgmail.readonly&response_type=code';

export function createInbox() {
  return {
    enabled: false,
    email: '',
    host: '',
    label: 'Jobs',
    password: null,
    gmail: { connected: false, email: '', sign_in: '', error: '', started_at: null },
    // How long a Gmail sign-in stays "waiting" before the stand-in completes it.
    gmailSignInMs: 6000,
    gmailAddress: 'jordan.avery@gmail.com',
    status: {
      last_check: null,
      last_error: '',
      counts: { rejected: 3, interview: 1, offer: 0, received: 12, unknown: 2 },
      moved: 4,
      unmatched: [
        {
          id: 'm-101',
          received_at: '2026-05-02T14:12:00Z',
          sender_domain: 'greenhouse-mail.io',
          category: 'rejected',
          subject: 'An update on your application',
        },
        {
          id: 'm-102',
          received_at: '2026-05-03T09:40:00Z',
          sender_domain: 'lever.co',
          category: 'interview',
          subject: 'Next steps — schedule a call',
        },
      ],
    },
    checks: 0,
  };
}
