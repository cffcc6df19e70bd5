import { lazy } from 'react';
import { Navigate, useLocation, type RouteObject } from 'react-router-dom';
import { initialTab as activityTab, tabAddress as activityAddress } from '../pages/activity/tabs';
import { TAB_LOADERS } from '../pages/background/tabPages';
import { initialTab as systemTab, tabAddress as systemAddress } from '../pages/system/tabs';
import { NotFound } from './NotFound';
import { QaRedirect } from './QaRedirect';
import { RethrowRouteError, RouteError } from './RouteError';
import { loadQuickStart, loadSetup } from '../pages/setup/loaders';
import { lazyPage } from './lazyPage';
import { RootLayout } from './RootLayout';
import { TabForward } from './TabForward';

/** The window opens the page file itself; the interface starts at "/". */
function StartPage() {
  const { search, hash } = useLocation();
  return <Navigate to={{ pathname: '/', search, hash }} replace />;
}

const generatorsPage = lazyPage(() => import('../pages/generators/GeneratorsPage'));
// The saved answers library, also the Answers tab of "Your background" (whose frame shows its own placeholder while it loads).
const loadLibrary = () => import('../pages/background/answers/LibraryPage');
const answersTab = lazy(loadLibrary);
// /jobs, /risk and /logs open their tab at the page's own address.
const activityForward = <TabForward target={(pathname, search) => activityAddress(activityTab(pathname, search))} />;
const systemForward = <TabForward target={(pathname, search) => systemAddress(systemTab(pathname, search))} />;

/** The pages, each a child of the root layout. Paths without a page show the not-found screen. */
export const pageRoutes: RouteObject[] = [
  { index: true, element: lazyPage(() => import('../pages/dashboard/DashboardPage')) },
  { path: 'platforms', element: lazyPage(() => import('../pages/platforms/PlatformsPage')) },
  { path: 'platforms/:slug/config', element: lazyPage(() => import('../pages/platforms/ConfigPage')) },
  { path: 'platforms/:slug/auth', element: lazyPage(() => import('../pages/platforms/sign-in/SignInPage')) },
  { path: 'platforms/:slug/logs', element: lazyPage(() => import('../pages/platforms/logs/LogsPage')) },
  { path: 'scheduling', element: lazyPage(() => import('../pages/scheduling/SchedulingPage')) },
  { path: 'quickstart', element: lazyPage(loadQuickStart) },
  { path: 'setup', element: lazyPage(loadSetup) },
  { path: 'analytics', element: lazyPage(() => import('../pages/activity/ActivityPage')) },
  { path: 'jobs', element: activityForward },
  { path: 'risk', element: activityForward },
  { path: 'pipeline', element: lazyPage(() => import('../pages/pipeline/PipelinePage')) },
  { path: 'index.html', element: <StartPage /> },
  { path: 'qa', element: <QaRedirect /> },
  { path: 'qa/library', element: lazyPage(loadLibrary) },
  { path: 'qa/ai-cache', element: lazyPage(() => import('../pages/assistant/AutoAnsweredPage')) },
  { path: 'qa/manual', element: lazyPage(() => import('../pages/assistant/LiveHelperPage')) },
  { path: 'assistant', element: lazyPage(() => import('../pages/assistant/AssistantPage')) },
  { path: 'background', element: lazyPage(() => import('../pages/background/BackgroundPage'), { answers: answersTab }) },
  ...(['profile', 'resume', 'experience', 'education', 'skills', 'preferences'] as const).map((tab) => ({
    path: tab,
    element: lazyPage(TAB_LOADERS[tab]),
  })),
  { path: 'rules', element: lazyPage(() => import('../pages/rules/RulesPage')) },
  { path: 'generators', element: generatorsPage },
  { path: 'settings', element: lazyPage(() => import('../pages/settings/SettingsPage')) },
  { path: 'database', element: lazyPage(() => import('../pages/system/SystemPage')) },
  { path: 'logs', element: systemForward },
  { path: 'settings/ai-voice', element: generatorsPage },
  { path: 'cover-letter', element: lazyPage(() => import('../pages/generators/coverLetter/CoverLetterPage')) },
  { path: 'email', element: lazyPage(() => import('../pages/generators/email/EmailPage')) },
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
