/** Three grey rows while a list loads. */
export function Placeholders() {
  return (
    <div className="setup-placeholders" aria-label="Loading">
      <div className="placeholder-block" />
      <div className="placeholder-block" />
      <div className="placeholder-block" />
    </div>
  );
}
