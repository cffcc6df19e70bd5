/** A small mark for the job detail a rule looks at. */
export function FieldIcon({ field }: { field: string }) {
  const path =
    field === 'company'
      ? 'M3 17V5l6-2v14M9 17V8l6 2v7M1 17h16'
      : field === 'location'
        ? 'M9 17s-5-5-5-9a5 5 0 0 1 10 0c0 4-5 9-5 9zM9 9.5a1.5 1.5 0 1 0 0-3 1.5 1.5 0 0 0 0 3'
        : 'M3 5h12M3 9h12M3 13h7';
  return (
    <svg className="field-icon" width="16" height="16" viewBox="0 0 18 18" aria-hidden="true">
      <path d={path} fill="none" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}
