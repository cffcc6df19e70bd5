import { useCallback } from 'react';
import { copyAndSay } from '../../../shared/components/fileSave';

/** Copies a text and says so; true when it was copied. */
export function useCopy(copiedMessage: string): (text: string) => Promise<boolean> {
  return useCallback((text: string) => copyAndSay(text, copiedMessage), [copiedMessage]);
}
