/** Grey blocks standing in for a page that is still loading. */
export function PagePlaceholder() {
  return (
    <div className="page-placeholder" role="status" aria-label="Loading page" data-read-state="loading">
      <div className="placeholder-block placeholder-title" />
      <div className="placeholder-block" />
      <div className="placeholder-block" />
      <div className="placeholder-block placeholder-short" />
    </div>
  );
}
