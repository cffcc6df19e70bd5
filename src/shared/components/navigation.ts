import { useCallback } from 'react';
import { useNavigate, type NavigateOptions } from 'react-router-dom';

/** Splits "/analytics?tab=jobs#x" into the route, its query and its hash, each kept as written. */
export function splitTarget(target: string): { pathname: string; search: string; hash: string } {
  const hashAt = target.indexOf('#');
  const hash = hashAt >= 0 ? target.slice(hashAt) : '';
  const rest = hashAt >= 0 ? target.slice(0, hashAt) : target;
  const queryAt = rest.indexOf('?');
  const pathname = (queryAt >= 0 ? rest.slice(0, queryAt) : rest) || '/';
  const search = queryAt >= 0 && queryAt < rest.length - 1 ? rest.slice(queryAt) : '';
  return { pathname, search, hash };
}

/** navigate() that accepts a path with query parameters. */
export function useNavigateTo(): (target: string, options?: NavigateOptions) => void {
  const navigate = useNavigate();
  return useCallback((target, options) => navigate(splitTarget(target), options), [navigate]);
}
