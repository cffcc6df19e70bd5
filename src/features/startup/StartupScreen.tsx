export function StartupScreen({ message }: { message: string }) {
  return (
    <main className="whole-screen startup-screen" aria-live="polite">
      <div className="whole-screen-card">
        <div className="kicker">Starting up</div>
        <div className="loading-ring" aria-hidden="true" />
        <h1 className="whole-screen-title">Getting things ready…</h1>
        <p className="startup-message">{message}</p>
        <p className="whole-screen-note">
          The first launch after installing takes longer while Windows scans the new files. This screen clears itself
          as soon as the service answers.
        </p>
      </div>
    </main>
  );
}
