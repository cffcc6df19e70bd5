export function EmptyState({ title, hint }: { title: string; hint: string }) {
  return (
    <div className="gen-empty">
      <p className="gen-empty__title">{title}</p>
      <p className="gen-empty__hint">{hint}</p>
    </div>
  );
}
