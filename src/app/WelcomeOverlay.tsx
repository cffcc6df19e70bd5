import { useEffect, useState } from 'react';
import { Wordmark } from '../shared/components/Wordmark';

export const WELCOME_MS = 2500;
export const WELCOME_FADE_MS = 600;

/** Greets the user each time the shell mounts; never takes clicks. */
export function WelcomeOverlay() {
  const [phase, setPhase] = useState<'shown' | 'fading' | 'gone'>('shown');
  useEffect(() => {
    const fade = setTimeout(() => setPhase('fading'), WELCOME_MS);
    const gone = setTimeout(() => setPhase('gone'), WELCOME_MS + WELCOME_FADE_MS);
    return () => {
      clearTimeout(fade);
      clearTimeout(gone);
    };
  }, []);
  if (phase === 'gone') return null;
  return (
    <div className={`welcome-overlay${phase === 'fading' ? ' fading' : ''}`} aria-hidden="true" data-testid="welcome-overlay">
      <Wordmark className="welcome-wordmark" />
      <div className="welcome-line">Automating your job search</div>
      <div className="welcome-dots">
        <span />
        <span />
        <span />
      </div>
    </div>
  );
}
