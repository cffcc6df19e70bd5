import { createElement, lazy, Suspense, type ComponentType } from 'react';
import { PagePlaceholder } from '../shared/components/PagePlaceholder';

let pages = 0;

/** A page loaded on its first visit, with grey blocks while it loads; `props` go to the page. */
export function lazyPage<P extends object>(load: () => Promise<{ default: ComponentType<P> }>, ...props: {} extends P ? [] : [P]) {
  // The lazy wrapper takes the page's own props; TypeScript cannot see that for a generic P.
  const Page = lazy(load) as unknown as ComponentType<P>;
  // A boundary of its own per page: moving to a page whose code is still loading shows
  // its grey blocks at once, where a shared boundary would keep the page being left on screen.
  return (
    <Suspense key={`page-${++pages}`} fallback={<PagePlaceholder />}>
      {createElement(Page, (props as [P?])[0])}
    </Suspense>
  );
}
