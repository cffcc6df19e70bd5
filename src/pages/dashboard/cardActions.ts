// The buttons a board card offers for its state.
import type { CardView } from '../../shared/domain/boards';

export type CardActionKind =
  | 'start'
  | 'try-again'
  | 'pause'
  | 'resume'
  | 'stop'
  | 'force-stop'
  | 'raise-cap'
  | 'logs'
  | 'sign-in'
  | 'add-job-title'
  | 'finish-setup'
  | 'configure';

export interface CardAction {
  kind: CardActionKind;
  label: string;
  title?: string;
  /** The main button of the card. */
  primary?: boolean;
}

export interface CardActionInputs {
  name: string;
  /** This board is being started or resumed. */
  starting: boolean;
  jobTitlesMissing: boolean;
  profileBlocked: boolean;
}

const STOP: CardAction = { kind: 'stop', label: 'Stop', title: 'Stop' };
const RAISE_CAP: CardAction = { kind: 'raise-cap', label: 'Raise cap', title: 'Raise the daily cap', primary: true };

/**
 * A card's actions. A reached cap takes the place of a start only: paused,
 * pausing and stopping boards keep their resume and stop buttons.
 */
export function cardActions(view: CardView, x: CardActionInputs): CardAction[] {
  const start = (label: string, kind: CardActionKind): CardAction =>
    view.capReached ? RAISE_CAP : { kind, label: x.starting ? 'Starting…' : label, primary: true };
  let actions: CardAction[];
  switch (view.state) {
    case 'ready':
      actions = [start('Start', 'start')];
      break;
    case 'running':
      actions = [{ kind: 'pause', label: 'Pause', primary: true }, STOP];
      break;
    case 'paused':
      actions = [{ kind: 'resume', label: x.starting ? 'Resuming…' : 'Resume', primary: true }, STOP];
      break;
    case 'pausing':
      actions = [STOP];
      break;
    case 'stopping':
      actions = [{ kind: 'force-stop', label: 'Force stop', title: 'Force stop — close the browser now' }];
      break;
    case 'error':
      actions = [start('Try again', 'try-again'), { kind: 'logs', label: 'Logs', title: 'Check logs' }];
      break;
    case 'setup':
      actions = [
        x.jobTitlesMissing && !x.profileBlocked
          ? {
              kind: 'add-job-title',
              label: 'Add a job title',
              title: `Add a job title so ${x.name} has something to search for`,
              primary: true,
            }
          : {
              kind: 'finish-setup',
              label: 'Finish setup',
              title: 'Finish your profile before this platform can run',
              primary: true,
            },
      ];
      break;
    case 'sign-in':
      actions = [
        view.signedOut
          ? { kind: 'sign-in', label: 'Sign in again', title: 'Your session expired — sign in again', primary: true }
          : { kind: 'sign-in', label: 'Sign in', primary: true },
      ];
      break;
  }
  if (view.emphasised) {
    actions.push({
      kind: 'configure',
      label: 'Configure',
      title: 'Check the job titles and filters this platform searches with',
    });
  }
  return actions;
}
