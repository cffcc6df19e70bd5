// The pair of buttons that sign in to a board in a browser the backend opens.
import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { apiClient, BROWSER_TIMEOUT_MS } from '../api/client';
import { failureText } from '../api/errorText';
import { addToast } from '../toasts/store';
import { boardKeys } from '../domain/boards';

/** "Open browser to sign in" stays disabled at least this long after a press. */
export const SIGN_IN_HOLD_MS = 8000;

const board = (slug: string) => encodeURIComponent(slug);

interface Props {
  slug: string;
  name: string;
  /** Runs once the session is verified. */
  onVerified?: () => void;
}

export function SignInButtons({ slug, name, onVerified }: Props) {
  const queryClient = useQueryClient();
  const [opening, setOpening] = useState(false);
  const [holding, setHolding] = useState(false);
  const [checking, setChecking] = useState(false);
  const holdTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  // Leaving the page cancels the hold.
  useEffect(() => () => clearTimeout(holdTimer.current), []);

  const open = async () => {
    setHolding(true);
    holdTimer.current = setTimeout(() => setHolding(false), SIGN_IN_HOLD_MS);
    setOpening(true);
    try {
      await apiClient.post(`/api/auth/${board(slug)}/login`, {}, { timeoutMs: BROWSER_TIMEOUT_MS });
      void queryClient.invalidateQueries({ queryKey: ['auth'] });
      void queryClient.invalidateQueries({ queryKey: boardKeys.all });
      addToast('info', `Browser opening for ${name} — sign in there, then come back and click "I'm signed in".`);
    } catch (error) {
      clearTimeout(holdTimer.current);
      setHolding(false);
      addToast('error', `Failed: ${failureText(error) || 'unknown'}`);
    } finally {
      setOpening(false);
    }
  };

  const verify = async () => {
    setChecking(true);
    try {
      const answer = await apiClient.post<{ verified?: unknown; message?: unknown }>(
        `/api/auth/${board(slug)}/verify-session`,
        {},
        { timeoutMs: BROWSER_TIMEOUT_MS },
      );
      // Every board read, the board's sign-in status (boardKeys.auth) among them.
      void queryClient.invalidateQueries({ queryKey: boardKeys.all });
      const message = typeof answer?.message === 'string' && answer.message ? answer.message : null;
      if (answer?.verified === true) {
        addToast('success', message ?? `Signed in to ${name}`);
        onVerified?.();
      } else {
        addToast(
          'info',
          message ?? `Couldn't confirm sign-in to ${name}. Finish signing in in the browser, then click again.`,
        );
      }
    } catch (error) {
      addToast('error', `Verify failed: ${failureText(error) || 'unknown'}`);
    } finally {
      setChecking(false);
    }
  };

  const waiting = opening || holding;
  return (
    <div className="sign-in-buttons">
      <button
        type="button"
        className={`button button-primary${waiting ? ' pulsing' : ''}`}
        disabled={waiting}
        onClick={() => void open()}
      >
        {waiting ? 'Opening browser…' : 'Open browser to sign in'}
      </button>
      <button type="button" className="button" disabled={checking} onClick={() => void verify()}>
        {checking ? 'Checking…' : "I'm signed in"}
      </button>
    </div>
  );
}
