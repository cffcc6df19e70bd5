import { Navigate, useSearchParams } from 'react-router-dom';

export function qaTarget(tab: string | null): string {
  if (tab === 'ai-cache') return '/assistant?tab=auto';
  if (tab === 'ask' || tab === 'manual') return '/assistant?tab=helper';
  return '/background?tab=answers';
}

export function QaRedirect() {
  const [params] = useSearchParams();
  const [pathname, search] = qaTarget(params.get('tab')).split('?');
  return <Navigate replace to={{ pathname, search: `?${search}` }} />;
}
