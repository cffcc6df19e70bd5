import { Navigate, useLocation, type RouteObject } from 'react-router-dom';
import { TAB_LOADERS } from '../background/tabPages';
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
  { index: true, element: lazyPage(() => import('../dashboard/DashboardPage')) },
  { path: 'platforms', element: lazyPage(() => import('../platforms/PlatformsPage')) },
  { path: 'platforms/:slug/config', element: lazyPage(() => import('../platforms/ConfigPage')) },
  { path: 'platforms/:slug/auth', element: lazyPage(() => import('../signin/SignInPage')) },
  { path: 'index.html', element: <StartPage /> },
  { path: 'qa', element: <QaRedirect /> },
  { path: 'background', element: lazyPage(() => import('../background/BackgroundPage')) },
  ...(['profile', 'resume', 'experience', 'education', 'skills', 'preferences'] as const).map((tab) => ({
    path: tab,
    element: lazyPage(TAB_LOADERS[tab]),
  })),
  { path: 'rules', element: lazyPage(() => import('../rules/RulesPage')) },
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
