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

const generatorsPage = lazyPage(() => import('../generators/GeneratorsPage'));

/** The pages, each a child of the root layout. Paths without a page show the not-found screen. */
export const pageRoutes: RouteObject[] = [
  { index: true, element: <NotFound /> },
  { path: 'index.html', element: <StartPage /> },
  { path: 'qa', element: <QaRedirect /> },
  { path: 'generators', element: generatorsPage },
  { path: 'settings/ai-voice', element: generatorsPage },
  { path: 'cover-letter', element: lazyPage(() => import('../generators/coverLetter/CoverLetterPage')) },
  { path: 'email', element: lazyPage(() => import('../generators/email/EmailPage')) },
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
