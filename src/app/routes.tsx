import { Navigate, useLocation, type RouteObject } from 'react-router-dom';
import { NotFound } from './NotFound';
import { QaRedirect } from './QaRedirect';
import { RethrowRouteError, RouteError } from './RouteError';
import { lazyPage } from './lazyPage';
import { RootLayout } from './RootLayout';

/** The window opens the page file itself; the interface starts at "/". */
function StartPage() {
  const { search, hash } = useLocation();
  return <Navigate to={{ pathname: '/', search, hash }} replace />;
}

// One element for the activity page's three addresses, so moving between them keeps it mounted.
const activityPage = lazyPage(() => import('../activity/ActivityPage'));

/** The pages, each a child of the root layout. Paths without a page show the not-found screen. */
export const pageRoutes: RouteObject[] = [
  { path: 'analytics', element: activityPage },
  { path: 'jobs', element: activityPage },
  { path: 'risk', element: activityPage },
  { path: 'pipeline', element: lazyPage(() => import('../pipeline/PipelinePage')) },
  { index: true, element: <NotFound /> },
  { path: 'index.html', element: <StartPage /> },
  { path: 'qa', element: <QaRedirect /> },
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
