// Opens the auto-populate dialog, loaded on first use.
import { lazy, Suspense, useState } from 'react';

const AutoPopulateModal = lazy(() => import('./AutoPopulateModal'));

export function useAutoPopulate() {
  const [open, setOpen] = useState(false);
  return {
    open: () => setOpen(true),
    dialog: open ? (
      <Suspense fallback={null}>
        <AutoPopulateModal onClose={() => setOpen(false)} />
      </Suspense>
    ) : null,
  };
}
