import { failureTextOrUnknown } from '../../shared/api/errorText';
import { useLaunchAtSignIn, useSetLaunchAtSignIn } from '../../features/launchAtSignIn/launchAtSignIn';
import { addToast } from '../../shared/toasts/store';
import { Note } from './Note';

/** Scheduled runs need the app running: offer to start it at sign-in while that is off. */
export function LaunchAtSignInNote() {
  const state = useLaunchAtSignIn().data;
  const turnOn = useSetLaunchAtSignIn();
  if (state !== 'off') return null;
  return (
    <Note
      id="sched-restart-title"
      tone="amber"
      title="A restart will pause these schedules"
      action={
        <button
          type="button"
          className="button"
          disabled={turnOn.isPending}
          onClick={() =>
            turnOn.mutate('on', {
              onSuccess: () => addToast('success', 'Corvane will start in the tray when you sign in.'),
              onError: (error) => addToast('error', `Couldn't turn on starting at sign-in: ${failureTextOrUnknown(error)}`),
            })
          }
        >
          {turnOn.isPending ? 'Turning on…' : 'Turn on'}
        </button>
      }
    >
      <p className="notice-text">
        Corvane isn't set to start when you sign in, so after a restart nothing runs until you open it again. Turn this on
        and it opens by itself at sign-in, quietly in the tray. You can change it later in Settings → This app.
      </p>
    </Note>
  );
}
