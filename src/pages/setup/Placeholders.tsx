/** Three grey rows while a list loads. */
export function Placeholders() {
  return (
    <div className="setup-placeholders" role="status" aria-label="Loading" data-read-state="loading">
      <div className="placeholder-block" />
      <div className="placeholder-block" />
      <div className="placeholder-block" />
    </div>
  );
}
