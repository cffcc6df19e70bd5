import { useEffect } from 'react';

/** The root layout's update duties, loaded with the update service's bridge after the first paint. */
export function useUpdateServices(): void {
  useEffect(() => {
    let stop: (() => void) | null = null;
    let unmounted = false;
    import('./background').then(
      ({ startUpdateServices }) => {
        if (!unmounted) stop = startUpdateServices();
      },
      // Only when the page is being left (or its files are broken): no update checks in this page.
      (error: unknown) => console.warn('[updates] the update service did not load', error),
    );
    return () => {
      unmounted = true;
      stop?.();
    };
  }, []);
}
