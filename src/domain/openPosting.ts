import { openUrl } from '../desktop/opener';
import { addToast } from '../toasts/store';
import { failureTextOrUnknown } from '../components/errorText';

/** Opens a job posting in the user's browser. */
export function openPosting(url: string): void {
  openUrl(url).catch((err) => addToast('error', `Couldn't open the posting: ${failureTextOrUnknown(err)}`));
}
