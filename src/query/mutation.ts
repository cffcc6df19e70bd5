// Changes to the backend's state, and who words their failure.
//
// Every failure reaches the user as exactly one toast. Screens use `useMutation` from
// here (same options and result as TanStack's): a failure gets the shared toast with
// the error's text ("unknown error" when it has none) unless the screen handles it:
//   - for every call: `onError` in the options, or `meta: { handlesError: true }`;
//   - for one call: `mutate(v, { onError })`, whose handler words the toast, or
//     `mutateAsync(v)`, whose caller receives the failure and must catch it.
// `toastFailure(action, error)` (src/toasts/failure.ts) words the usual screen toast:
//   save.mutate(rule, { onError: (e) => toastFailure('save the rule', e) });
//   try { await save.mutateAsync(rule) } catch (e) { toastFailure('save the rule', e) }
// A per-call onError runs only for the latest call and only while the screen is shown;
// when it does not run, the shared toast stands in for it.
import {
  useMutation as useQueryMutation,
  useQueryClient,
  type DefaultError,
  type MutateFunctionRest,
  type Mutation,
  type QueryClient,
  type UseMutateAsyncFunction,
  type UseMutateFunction,
  type UseMutationOptions,
  type UseMutationResult,
} from '@tanstack/react-query';
import { useCallback } from 'react';
import { leaveFailureToCaller } from './client';

/** Runs `start` and gives the run it built (a call to mutate builds it at once). */
function started<T>(client: QueryClient, start: () => T): { result: T; run: Mutation | undefined } {
  let run: Mutation | undefined;
  const stop = client.getMutationCache().subscribe((event) => {
    if (event.type === 'added' && !run) run = event.mutation;
  });
  try {
    const result = start();
    return { result, run };
  } finally {
    stop();
  }
}

export function useMutation<TData = unknown, TError = DefaultError, TVariables = void, TOnMutateResult = unknown>(
  options: UseMutationOptions<TData, TError, TVariables, TOnMutateResult>,
): UseMutationResult<TData, TError, TVariables, TOnMutateResult> {
  const client = useQueryClient();
  const base = useQueryMutation(options, client);
  const { mutate: baseMutate, mutateAsync: baseMutateAsync } = base;

  type Call = MutateFunctionRest<TData, TError, TVariables, TOnMutateResult>;

  const mutate = useCallback<UseMutateFunction<TData, TError, TVariables, TOnMutateResult>>(
    (...[variables, call]: Call) => {
      const onError = call?.onError;
      if (!onError) return baseMutate(...([variables, call] as Call));
      let run: Mutation | undefined;
      const handled: typeof call = {
        ...call,
        onError: (...args) => {
          if (run) leaveFailureToCaller(run);
          return onError(...args);
        },
      };
      ({ run } = started(client, () => baseMutate(...([variables, handled] as Call))));
    },
    [client, baseMutate],
  );

  const mutateAsync = useCallback<UseMutateAsyncFunction<TData, TError, TVariables, TOnMutateResult>>(
    (...args: Call) => {
      const { result, run } = started(client, () => baseMutateAsync(...args));
      if (run) leaveFailureToCaller(run);
      return result;
    },
    [client, baseMutateAsync],
  );

  return { ...base, mutate, mutateAsync };
}
