import { Navigate, useLocation, type RouteObject } from 'react-router-dom';
import { lazyPage } from './lazyPage';
import { NotFound } from './NotFound';
import { QaRedirect } from './QaRedirect';
import { RethrowRouteError, RouteError } from './RouteError';
import { RootLayout } from './RootLayout';

/** The window opens the page file itself; the interface starts at "/". */
function StartPage() {
  const { search, hash } = useLocation();
  return <Navigate to={{ pathname: '/', search, hash }} replace />;
}

/** The saved answers library: at /qa/library and as the Answers tab of "Your background". */
export const answersLibraryPage = lazyPage(() => import('../library/LibraryPage'));

/** The pages, each a child of the root layout. Paths without a page show the not-found screen. */
export const pageRoutes: RouteObject[] = [
  { index: true, element: <NotFound /> },
  { path: 'index.html', element: <StartPage /> },
  { path: 'qa', element: <QaRedirect /> },
  { path: 'qa/library', element: answersLibraryPage },
  { path: 'qa/ai-cache', element: lazyPage(() => import('../assistant/AutoAnsweredPage')) },
  { path: 'qa/manual', element: lazyPage(() => import('../assistant/LiveHelperPage')) },
  { path: 'assistant', element: lazyPage(() => import('../assistant/AssistantPage')) },
  { path: '*', element: <NotFound /> },
];

export const routes: RouteObject[] = [
  {
    path: '/',
    element: <RootLayout />,
    errorElement: <RethrowRouteError />,
    children: [{ errorElement: <RouteError />, children: pageRoutes }],
  },
];
