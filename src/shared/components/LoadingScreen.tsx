import { Wordmark } from './Wordmark';

/** The boot look, drawn by the interface itself. */
export function LoadingScreen() {
  return (
    <div className="loading-screen" role="status" aria-label="Loading Corvane">
      <Wordmark className="loading-wordmark" />
      <div className="loading-ring" aria-hidden="true" />
      <div className="loading-label">Loading</div>
    </div>
  );
}
