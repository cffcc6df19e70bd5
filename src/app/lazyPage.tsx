import { lazy, Suspense, type ComponentType } from 'react';
import { PagePlaceholder } from '../components/PagePlaceholder';

/** A page loaded on its first visit, with grey blocks while it loads. */
export function lazyPage(load: () => Promise<{ default: ComponentType }>) {
  const Page = lazy(load);
  return (
    <Suspense fallback={<PagePlaceholder />}>
      <Page />
    </Suspense>
  );
}
