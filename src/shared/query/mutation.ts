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
//
// A save reports its outcome wherever the user went: its success and failure toasts go in
// the options' `onSuccess` and `onError`, which run whether or not the screen is still
// shown. Per-call handlers are for the screen's own state and run only while it is shown;
// a failure whose per-call onError could not run gets the shared toast.
//
// Calls may run side by side (one per row of a list): each call's own handlers run for
// that call, whatever calls started after it, as long as the screen is shown; when its
// onError does not run, the shared toast stands in for it. `running` lists the variables
// of the calls still running, so a row can show its own call's state:
//   const trimming = trim.running.includes(slug);
// The result's other fields (`isPending`, `variables`, `data`, `error`) follow the latest call.
//
// A call equal to the latest one while that still runs is not sent: a double click on
// "Save" or "Generate" makes one call. `mutate` then does nothing; `mutateAsync` gives
// the running call's answer.
import {
  replaceEqualDeep,
  useMutation as useQueryMutation,
  useMutationState,
  useQueryClient,
  type DefaultError,
  type MutateFunctionRest,
  type Mutation,
  type MutationFunctionContext,
  type QueryClient,
  type UseMutateAsyncFunction,
  type UseMutateFunction,
  type UseMutationOptions,
  type UseMutationResult,
} from '@tanstack/react-query';
import { useCallback, useEffect, useId, useRef } from 'react';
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

// Equal plain data, where files, functions and other objects count only as themselves:
// two different files or actions are two calls, though their JSON forms read alike.
const sameCall = (a: unknown, b: unknown) => replaceEqualDeep(a, b) === a;

const ignore = () => {};

export type MutationResult<TData, TError, TVariables, TOnMutateResult> = UseMutationResult<
  TData,
  TError,
  TVariables,
  TOnMutateResult
> & {
  /** The variables of this screen's calls still running, oldest first. */
  running: TVariables[];
};

export function useMutation<TData = unknown, TError = DefaultError, TVariables = void, TOnMutateResult = unknown>(
  options: UseMutationOptions<TData, TError, TVariables, TOnMutateResult>,
): MutationResult<TData, TError, TVariables, TOnMutateResult> {
  const client = useQueryClient();
  // Each use has a key of its own under the screen's key, so its running calls can be listed.
  const mutationKey = [...(options.mutationKey ?? []), useId()];
  const base = useQueryMutation({ ...options, mutationKey }, client);
  const { mutateAsync: baseMutateAsync } = base;
  const running = useMutationState({
    filters: { mutationKey, exact: true, status: 'pending' },
    select: (run) => run.state.variables as TVariables,
  });

  const shown = useRef(false);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);

  type Call = MutateFunctionRest<TData, TError, TVariables, TOnMutateResult>;

  const latest = useRef<{ run: Mutation | undefined; result: Promise<TData> } | null>(null);
  /** The latest call's answer, when `variables` repeat that call while it still runs. */
  const repeated = useCallback((variables: unknown): Promise<TData> | null => {
    const call = latest.current;
    const running = call?.run?.state.status === 'pending' && sameCall(call.run.state.variables, variables);
    return running ? call.result : null;
  }, []);
  const start = useCallback(
    (args: Call) => {
      const call = started(client, () => baseMutateAsync(...args));
      latest.current = call;
      return call;
    },
    [client, baseMutateAsync],
  );

  const mutate = useCallback<UseMutateFunction<TData, TError, TVariables, TOnMutateResult>>(
    (...args: Call) => {
      const [, call] = args;
      const variables = args[0] as TVariables;
      if (repeated(variables)) return;
      const { onSuccess, onError, onSettled } = call ?? {};
      const { result, run } = start([variables] as Call);
      if (!onSuccess && !onError && !onSettled) return void result.catch(ignore);
      // Whether this call's onError words the failure is settled when it fails, so the
      // shared toast stands in exactly when the handler will not run.
      let handled = false;
      if (run && onError) leaveFailureToCaller(run, () => (handled = shown.current));
      const context = (): MutationFunctionContext => ({
        client,
        meta: run?.options.meta,
        mutationKey: run?.options.mutationKey,
      });
      const onMutateResult = () => run?.state.context as TOnMutateResult;
      result.then(
        (data) => {
          if (!shown.current) return;
          onSuccess?.(data, variables, onMutateResult(), context());
          onSettled?.(data, null, variables, onMutateResult(), context());
        },
        (error: TError) => {
          if (handled) onError?.(error, variables, onMutateResult(), context());
          if (shown.current) onSettled?.(undefined, error, variables, onMutateResult(), context());
        },
      );
    },
    [client, repeated, start],
  );

  const mutateAsync = useCallback<UseMutateAsyncFunction<TData, TError, TVariables, TOnMutateResult>>(
    (...args: Call) => {
      const joined = repeated(args[0]);
      if (joined) return joined;
      const { result, run } = start(args);
      if (run) leaveFailureToCaller(run);
      return result;
    },
    [repeated, start],
  );

  return { ...base, mutate, mutateAsync, running };
}
