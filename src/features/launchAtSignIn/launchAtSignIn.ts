// Launch at sign-in: read, switch, and check that the switch took. The shell
// registers the launch with --autostart, so it starts in the tray.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { isDesktop } from '../../shared/desktop/core';
import { disable, enable, isEnabled } from '../../shared/desktop/autostart';
import { useMutation } from '../../shared/query/mutation';
import { summariseReason } from '../../shared/desktop/failure';

export type LaunchAtSignIn = 'on' | 'off';
export type LaunchAtSignInState = LaunchAtSignIn | 'unsupported';

export const autostartKey = ['autostart'] as const;

export const ONLY_IN_APP = 'Starting with your computer only works in the installed Corvane app.';
export const STILL_OFF =
  'Your computer still lists Corvane as not starting at sign-in. On Windows, check Task Manager → Startup apps and make sure Corvane is Enabled.';
export const STILL_ON = 'Your computer still lists Corvane as starting at sign-in.';

export async function readLaunchAtSignIn(): Promise<LaunchAtSignInState> {
  if (!isDesktop()) return 'unsupported';
  try {
    return (await isEnabled()) ? 'on' : 'off';
  } catch (error) {
    throw new Error(`Couldn't check whether Corvane starts at sign-in: ${summariseReason(error)}`);
  }
}

/** Switches, then asks again: the confirmed state, or a failure saying what the system still lists. */
export async function setLaunchAtSignIn(wanted: LaunchAtSignIn): Promise<LaunchAtSignIn> {
  if (!isDesktop()) throw new Error(ONLY_IN_APP);
  let enabled: boolean;
  try {
    if (wanted === 'on') await enable();
    else await disable();
    enabled = await isEnabled();
  } catch (error) {
    throw new Error(summariseReason(error));
  }
  if ((enabled ? 'on' : 'off') !== wanted) throw new Error(wanted === 'on' ? STILL_OFF : STILL_ON);
  return wanted;
}

/** The switch's state: fresh for a minute, not retried. */
export function useLaunchAtSignIn() {
  return useQuery({ queryKey: autostartKey, queryFn: readLaunchAtSignIn, staleTime: 60_000, retry: false });
}

/** Switching: the confirmed state goes into the query; after a failure the state is read again. */
export function useSetLaunchAtSignIn() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: setLaunchAtSignIn,
    onSuccess: (state) => queryClient.setQueryData(autostartKey, state),
    onSettled: (_state, error) => {
      if (error) void queryClient.invalidateQueries({ queryKey: autostartKey });
    },
  });
}
