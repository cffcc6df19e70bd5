import { openExternal } from '../desktop/openExternal';
import { addToast } from '../toasts/store';

/** Opens a job posting in the user's browser; an address that may not be opened says so. */
export function openPosting(url: string): void {
  void openExternal(url).then((opened) => {
    if (!opened) addToast('error', "Couldn't open the posting: its address is not a web address.");
  });
}
