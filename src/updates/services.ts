import { useEffect } from 'react';

/** The root layout's update duties, loaded with the update service's bridge after the first paint. */
export function useUpdateServices(): void {
  useEffect(() => {
    let stop: (() => void) | null = null;
    let unmounted = false;
    void import('./background').then(({ startUpdateServices }) => {
      if (!unmounted) stop = startUpdateServices();
    });
    return () => {
      unmounted = true;
      stop?.();
    };
  }, []);
}
