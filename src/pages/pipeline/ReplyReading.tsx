import { useInbox } from '../../shared/domain/inbox';
import { ReadBlock, viewOfAll } from '../../shared/components/ReadState';
import { failureTextOrUnknown, isAbortError } from '../../shared/api/errorText';
import { toastFailure } from '../../shared/toasts/failure';
import { addToast } from '../../shared/toasts/store';
import { ReplyStrip } from './ReplyStrip';
import { checkToast } from './strip';

/** The job-replies strip, bound to the inbox connection. */
export function ReplyReading() {
  const inbox = useInbox({ settings: false });
  const gmail = inbox.gmail.data;
  const status = inbox.status.data;
  const readingOn = Boolean(gmail?.connected || status?.enabled);

  const check = async () => {
    try {
      const result = await inbox.checkNow.mutateAsync();
      const t = checkToast(result);
      addToast(t.type, t.text);
    } catch (err) {
      if (!isAbortError(err)) addToast('error', `Check failed: ${failureTextOrUnknown(err)}`);
    }
  };

  const connect = async () => {
    try {
      await inbox.connectGmail.mutateAsync();
      addToast('info', 'Google opened in your browser. Allow reading Gmail, then come back here.');
    } catch (err) {
      toastFailure('open Google sign-in', err);
    }
  };

  // Without the connection or the status the strip cannot tell whether reading is on.
  const view = viewOfAll({ gmail: inbox.gmail, status: inbox.status });
  return (
    <ReadBlock read={view} what="job replies">
      {() => (
        <ReplyStrip
          readingOn={readingOn}
          facts={{
            email: gmail?.email ?? '',
            checking: inbox.checkNow.isPending,
            lastCheck: status?.lastCheck ?? null,
            lastError: status?.lastError ?? '',
            moved: status?.moved ?? 0,
            counts: status?.counts ?? {},
          }}
          waitingForGoogle={gmail?.signIn === 'waiting'}
          connecting={inbox.connectGmail.isPending}
          onCheck={() => void check()}
          onConnect={() => void connect()}
        />
      )}
    </ReadBlock>
  );
}
