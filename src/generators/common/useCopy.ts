import { useCallback } from 'react';
import { addToast } from '../../toasts/store';
import { copyText } from './clipboard';

export const COPY_FAILED = 'Could not copy to clipboard.';

/** Copies a text and says so; true when it was copied. */
export function useCopy(copiedMessage: string): (text: string) => Promise<boolean> {
  return useCallback(
    async (text: string) => {
      try {
        await copyText(text);
        addToast('success', copiedMessage);
        return true;
      } catch {
        addToast('error', COPY_FAILED);
        return false;
      }
    },
    [copiedMessage],
  );
}
