import { Navigate, useLocation } from 'react-router-dom';

/** An older address of a page's tab: replaced, without a history entry, by the address `target` makes of it. */
export function TabForward({ target }: { target: (pathname: string, search: string) => string }) {
  const { pathname, search, hash } = useLocation();
  return <Navigate replace to={target(pathname, search) + hash} />;
}
