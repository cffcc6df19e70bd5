export function LogsTab() {
  return (
    <div className="card-stack">
      <header className="page-header">
        <div>
          <h1 className="page-title">System Logs</h1>
          <p className="page-subtitle">Everything the bot has been up to today.</p>
        </div>
      </header>
    </div>
  );
}
