import { useState } from 'react';
import { copyText } from '../../../shared/components/fileSave';
import { failureTextOrUnknown } from '../../../shared/api/errorText';
import { ReadBlock } from '../../../shared/components/ReadState';
import { Field } from '../../../shared/components/PageParts';
import { Switch } from '../../../shared/components/Switch';
import {
  useGmailConnection,
  useInboxActions,
  useInboxStatus,
  type GmailConnection,
  type InboxStatus,
} from '../../../shared/domain/inbox';
import { useHour12 } from '../../../shared/stores/clock';
import { addToast } from '../../../shared/toasts/store';
import { checkedText, MAIL_FILTER, MAIL_SERVICES, statusTexts } from '../replies';
import { Section } from '../ui';
import type { SettingsState } from '../useSettingsState';
import { failedWith } from '../../../shared/toasts/failure';

type Inbox = ReturnType<typeof useInboxActions>;

function CheckNowButton({ inbox }: { inbox: Inbox }) {
  const { checkNow } = inbox;
  return (
    <button
      type="button"
      className="button"
      disabled={checkNow.isPending}
      onClick={() =>
        checkNow.mutate(undefined, {
          onSuccess: (r) =>
            r.success
              ? addToast('success', checkedText(r.read, r.moved))
              : addToast('error', r.message || 'The check failed.'),
          onError: failedWith('Check failed'),
        })
      }
    >
      {checkNow.isPending ? 'Checking…' : 'Check now'}
    </button>
  );
}

function GmailLink({ inbox, state }: { inbox: Inbox; state: GmailConnection }) {
  const { connectGmail, disconnectGmail } = inbox;
  if (state.connected) {
    return (
      <div className="replies-gmail">
        <p className="settings-line">
          <strong>Gmail connected</strong>
          {state.email ? ` as ${state.email}` : ''}. Corvane checks your job emails every minute.
        </p>
        <div className="button-row">
          <CheckNowButton inbox={inbox} />
          <button
            type="button"
            className="button"
            disabled={disconnectGmail.isPending}
            onClick={() =>
              disconnectGmail.mutate(undefined, {
                onSuccess: () => addToast('success', 'Gmail disconnected. Corvane no longer reads it.'),
                onError: failedWith("Couldn't disconnect"),
              })
            }
          >
            Disconnect
          </button>
        </div>
        {state.error && <p className="danger-text">{state.error}</p>}
      </div>
    );
  }
  const waiting = state.signIn === 'waiting';
  return (
    <div className="replies-gmail">
      <div className="button-row">
        <button
          type="button"
          className="button button-primary"
          disabled={waiting || connectGmail.isPending}
          onClick={() =>
            connectGmail.mutate(undefined, {
              onSuccess: () => addToast('info', 'Google opened in your browser. Allow reading Gmail, then come back here.'),
              onError: failedWith("Couldn't open Google sign-in"),
            })
          }
        >
          {waiting ? 'Waiting for Google…' : 'Connect Gmail'}
        </button>
      </div>
      <p className="field-help">
        Opens Google in your browser to allow reading Gmail (read-only). No filter or app password needed. Google may say
        the app isn’t verified yet: choose Advanced → Go to Corvane.
      </p>
      {state.error && <p className="danger-text">{state.error}</p>}
    </div>
  );
}

function ReadingStatus({ status }: { status: InboxStatus }) {
  const hour12 = useHour12();
  const t = statusTexts(status, hour12);
  return (
    <section className="replies-status" aria-label="Reading status">
      <p className="settings-line">
        {t.lastCheck} {t.moved}
        {t.seen}
      </p>
      {status.lastError && <p className="danger-text">{status.lastError}</p>}
      {status.unmatched.length > 0 && (
        <>
          <p className="field-label">{t.unmatchedTitle}</p>
          <ul className="plain-list">
            {t.unmatched.map((line, i) => (
              <li key={i}>{line}</li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}

function AppPassword({ s, inbox, showCheckNow }: { s: SettingsState; inbox: Inbox; showCheckNow: boolean }) {
  const f = s.replies;
  const [result, setResult] = useState<{ success: boolean; text: string } | null>(null);
  const services = MAIL_SERVICES.some((m) => m.host === f.host) ? MAIL_SERVICES : [...MAIL_SERVICES, { host: f.host, label: f.host }];
  const input = { email: f.email, host: f.host, label: f.label, password: f.password || undefined };

  const copyFilter = async () => {
    try {
      await copyText(MAIL_FILTER);
      addToast('success', 'Filter copied. Paste it into Gmail’s search box.');
    } catch {
      addToast('error', 'Couldn’t copy. Select the text and copy it by hand.');
    }
  };

  const test = () =>
    inbox.test.mutate(input, {
      onSuccess: (r) => {
        setResult({ success: r.success, text: r.message });
        addToast(r.success ? 'success' : 'error', r.message);
      },
      onError: (error) => {
        const text = `Test failed: ${failureTextOrUnknown(error)}`;
        setResult({ success: false, text });
        addToast('error', text);
      },
    });

  // The inbox write takes the whole record: the user's changes go over the settings as stored now.
  const save = async () => {
    let sent: typeof f;
    try {
      sent = (await s.freshReplies()).values;
    } catch (error) {
      return failedWith("Couldn't save")(error);
    }
    inbox.save.mutate(
      { email: sent.email, host: sent.host, label: sent.label, password: sent.password || undefined, enabled: sent.enabled },
      {
        onSuccess: () => {
          s.repliesSaved(sent);
          addToast('success', sent.enabled ? 'Job replies on. The app checks the label every minute.' : 'Job replies saved.');
        },
        onError: failedWith("Couldn't save"),
      },
    );
  };

  return (
    <details className="replies-app-password">
      <summary>Yahoo, iCloud or Fastmail instead (app password)</summary>
      <div className="details-body">
        <ol className="steps">
          <li>
            Make a mail filter that moves job email from the senders below into a folder named “{f.label.trim() || 'Jobs'}”.
          </li>
          <li>Make an app password for Corvane in your mail account (it needs two-step verification).</li>
          <li>Enter it below, press Test, then turn reading on.</li>
        </ol>
        <p className="field-label">Job email senders (for your filter)</p>
        <pre className="mono-block filter-text">{MAIL_FILTER}</pre>
        <div className="button-row">
          <button type="button" className="button button-small" onClick={() => void copyFilter()}>
            Copy filter
          </button>
        </div>
        <div className="field-grid">
          <Field label="Email service" htmlFor="reply-service">
            <select id="reply-service" className="select" value={f.host} onChange={(e) => s.updateReplies({ host: e.target.value })}>
              {services.map((m) => (
                <option key={m.host} value={m.host}>
                  {m.label}
                </option>
              ))}
            </select>
          </Field>
          <Field label="Email address" htmlFor="reply-email">
            <input
              id="reply-email"
              className="input"
              type="email"
              autoComplete="email"
              value={f.email}
              onChange={(e) => s.updateReplies({ email: e.target.value })}
            />
          </Field>
          <Field label="App password" htmlFor="reply-password">
            <input
              id="reply-password"
              className="input"
              type="password"
              autoComplete="off"
              placeholder={s.repliesPasswordSet ? 'Saved (leave empty to keep)' : '16 letters'}
              value={f.password}
              onChange={(e) => s.updateReplies({ password: e.target.value })}
            />
          </Field>
          <Field label="Label to read" htmlFor="reply-label">
            <input id="reply-label" className="input" value={f.label} onChange={(e) => s.updateReplies({ label: e.target.value })} />
          </Field>
        </div>
        <Switch
          checked={f.enabled}
          onChange={(enabled) => s.updateReplies({ enabled })}
          note="Checks the label every minute. Only that label is opened, read-only: nothing is marked read, moved or deleted, and no email text is kept."
        >
          Read job replies and update the Pipeline
        </Switch>
        <div className="button-row">
          <button type="button" className="button" disabled={!f.email.trim() || inbox.test.isPending} onClick={test}>
            {inbox.test.isPending ? 'Testing…' : 'Test'}
          </button>
          <button type="button" className="button button-primary" disabled={inbox.save.isPending} onClick={() => void save()}>
            {inbox.save.isPending ? 'Saving…' : 'Save job replies'}
          </button>
          {showCheckNow && <CheckNowButton inbox={inbox} />}
        </div>
        {result && (
          <p className={result.success ? 'success-text' : 'danger-text'} role="status">
            {result.text}
          </p>
        )}
      </div>
    </details>
  );
}

export function RepliesSection({ s }: { s: SettingsState }) {
  const gmail = useGmailConnection();
  const reading = s.repliesReadingOn || gmail.data?.connected === true;
  const status = useInboxStatus({ enabled: reading });
  const inbox = useInboxActions();
  return (
    <Section
      id="replies"
      title="Job replies"
      subtitle="Rejections, interview invites and offers from your email move jobs on the Pipeline."
    >
      <ReadBlock read={gmail} what="your Gmail link">
        {(state) => <GmailLink inbox={inbox} state={state} />}
      </ReadBlock>
      {s.repliesLoaded ? (
        <AppPassword s={s} inbox={inbox} showCheckNow={reading} />
      ) : (
        <ReadBlock read={s.reads.inbox} what="your mail settings">
          {() => null}
        </ReadBlock>
      )}
      {reading && (
        <ReadBlock read={status} what="the reading status">
          {(st) => <ReadingStatus status={st} />}
        </ReadBlock>
      )}
    </Section>
  );
}
