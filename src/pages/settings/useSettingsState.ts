// The settings page's state: one form of five parts, each standing on its own
// read (the settings, the pace, the job search, the proxy with the board list,
// the inbox), what is unsaved, and "Save settings".
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useMemo } from 'react';
import { useDraft } from '../../shared/components/draft';
import { dataOf, viewOf, type Fact } from '../../shared/components/ReadState';
import { useBoardList } from '../../shared/domain/boards';
import { inboxSettingsQuery, useInboxSettings } from '../../shared/domain/inbox';
import { readFresh } from '../../shared/query/fresh';
import { failedWith } from '../../shared/toasts/failure';
import { useSettingsRead } from '../../shared/domain/settings';
import { proxySettingsQuery, readProxy } from '../../shared/domain/proxySettings';
import { readDelayMultiplier, readLocation, useJobSearchSettings, useSpeedSettings } from '../../shared/domain/searchSettings';
import { readSettingsFields } from './read';
import { addToast } from '../../shared/toasts/store';
import { useSaveLocation, useSaveMultiplier, useSaveProxy, useSaveSettings } from './api';
import {
  anyDirty,
  clampBrowsers,
  clampMultiplier,
  DEFAULT_FORM,
  DEFAULT_PROXY_FORM,
  formFromSettings,
  localeUses12h,
  locationNormal,
  paceFormOf,
  paceNormal,
  proxyFormFromRead,
  proxyWriteBody,
  settingsNormal,
  settingsWriteBody,
  validPort,
  type DirtyParts,
  type LocationForm,
  type PaceForm,
  type ProxyForm,
  type SettingsForm,
} from './form';
import { DEFAULT_REPLIES_FORM, repliesFromRead, type RepliesForm } from './replies';

const NO_BOARDS: never[] = [];
// The page asks once for all its parts (SettingsPage).
const PART = { question: false } as const;

/** Resolves true once a write succeeded, false once it failed (its own toast says why). */
function written<V>(mutation: { mutate: (v: V, handlers: { onSuccess: () => void; onSettled: (_d: unknown, e: unknown) => void }) => void }, v: V, onSuccess: () => void) {
  return new Promise<boolean>((resolve) =>
    mutation.mutate(v, {
      onSuccess: () => {
        onSuccess();
        resolve(true);
      },
      onSettled: (_d, error) => error && resolve(false),
    }),
  );
}

export function useSettingsState() {
  const client = useQueryClient();
  const settingsRead = useSettingsRead();
  const boardList = useBoardList();
  const proxyQuery = useQuery(proxySettingsQuery);
  const speedQuery = useSpeedSettings();
  const jobSearchQuery = useJobSearchSettings();
  const inboxQuery = useInboxSettings();

  const fields = useMemo(() => (settingsRead.data ? readSettingsFields(settingsRead.data) : undefined), [settingsRead.data]);
  // The proxy's routing waits for the board list (see `unread`): until then no board is named.
  const boardsView = viewOf(boardList);
  const boardRecords = dataOf(boardsView);
  const boards = useMemo(() => (boardRecords ? boardRecords.map((b) => b.slug) : NO_BOARDS), [boardRecords]);
  const proxyRead = useMemo(() => (proxyQuery.data ? readProxy(proxyQuery.data) : undefined), [proxyQuery.data]);

  const settingsStored = useMemo(() => (fields ? formFromSettings(DEFAULT_FORM, fields, localeUses12h()) : undefined), [fields]);
  const paceStored = speedQuery.data === undefined ? undefined : paceFormOf(readDelayMultiplier(speedQuery.data));
  const locationStored = jobSearchQuery.data === undefined ? undefined : { location: readLocation(jobSearchQuery.data) };
  const proxyStored = useMemo(
    () => (proxyRead && boardRecords ? proxyFormFromRead(proxyRead, boards) : undefined),
    [proxyRead, boardRecords, boards],
  );
  const repliesStored = useMemo(() => (inboxQuery.data ? repliesFromRead(inboxQuery.data) : undefined), [inboxQuery.data]);

  const settings = useDraft<SettingsForm>(settingsStored, DEFAULT_FORM, { ...PART, normal: settingsNormal });
  const pace = useDraft<PaceForm>(paceStored, paceFormOf(1), { ...PART, normal: paceNormal });
  const location = useDraft<LocationForm>(locationStored, { location: '' }, { ...PART, normal: locationNormal });
  // The proxy and the inbox writes take the whole record: each save reads it again first.
  const proxy = useDraft<ProxyForm>(proxyStored, DEFAULT_PROXY_FORM, {
    ...PART,
    reread: async () => proxyFormFromRead(readProxy(await readFresh(client, proxySettingsQuery)), boards),
  });
  const replies = useDraft<RepliesForm>(repliesStored, DEFAULT_REPLIES_FORM, {
    ...PART,
    reread: async () => repliesFromRead(await readFresh(client, inboxSettingsQuery)),
  });

  const parts: DirtyParts = {
    settings: settings.dirty,
    pace: pace.dirty,
    location: location.dirty,
    proxy: proxy.dirty,
    replies: replies.dirty,
  };

  const saveSettings = useSaveSettings();
  const saveMultiplier = useSaveMultiplier();
  const saveLocation = useSaveLocation();
  const saveProxy = useSaveProxy();

  /** After "Save job replies": the sent fields are stored and the password field empties. */
  const repliesSaved = (sent: RepliesForm) => replies.markSaved(sent, { ...sent, password: '' });

  const clampBrowserField = () =>
    settings.update((f) => ({ ...f, concurrentBrowsers: String(clampBrowsers(f.concurrentBrowsers)) }));
  const clampMultiplierField = () => pace.update((p) => paceNormal(p));

  /** "Save proxy", and the proxy part of "Save settings": the typing laid over the proxy as stored now. */
  const saveProxyNow = async () => {
    if (!proxyRead || !proxyStored) return;
    let sent: ProxyForm;
    try {
      sent = (await proxy.fresh()).values;
    } catch (error) {
      return failedWith('Failed to save')(error);
    }
    if (sent.port.trim() !== '' && !validPort(sent.port)) {
      addToast('error', 'Proxy not saved: the port must be a whole number from 1 to 65535.');
      return;
    }
    // Boards outside the list keep their stored routing, as read just now.
    const read = readProxy(client.getQueryData(proxySettingsQuery.queryKey) ?? proxyQuery.data);
    saveProxy.mutate(proxyWriteBody(sent, read, boards), {
      // A saved password is stored: the field empties unless the user typed on meanwhile.
      onSuccess: () => proxy.markSaved(sent, { ...sent, password: '' }),
    });
  };

  /**
   * Sends what the user changed, part by part: the settings write takes the members it
   * is given, so only changed fields go, and a part without a change sends nothing.
   */
  const saveAll = () => {
    const normal = settingsNormal(settings.values);
    settings.update({ concurrentBrowsers: normal.concurrentBrowsers });
    const changed = settings.changed;
    const body = settingsWriteBody(normal, changed, fields?.ai?.provider != null);
    const others: Promise<boolean>[] = [];
    if (body) {
      const sent = Object.fromEntries(changed.map((k) => [k, normal[k]])) as Partial<SettingsForm>;
      // A saved key is stored: the field empties unless the user typed on meanwhile.
      saveSettings.mutate(body, { onSuccess: () => settings.markSaved(sent, 'apiKey' in sent ? { ...sent, apiKey: '' } : sent) });
    }
    if (pace.dirty) {
      const paced = paceNormal(pace.values);
      pace.update(paced);
      others.push(written(saveMultiplier, clampMultiplier(paced.multiplier), () => pace.markSaved(paced)));
    }
    if (location.dirty) {
      const placed = location.values;
      others.push(written(saveLocation, placed.location.trim(), () => location.markSaved(placed)));
    }
    if (proxy.dirty) void saveProxyNow();
    // The settings write says "Settings saved"; without it, the other writes of the save say it once all are stored.
    if (!body && (others.length > 0 || !proxy.dirty)) {
      void Promise.all(others).then((ok) => ok.every(Boolean) && addToast('success', 'Settings saved'));
    }
  };

  return {
    fields,
    settingsRead,
    boardList,
    form: settings.values,
    update: settings.update,
    clampBrowserField,
    multiplier: pace.values.multiplier,
    setMultiplier: (multiplier: string) => pace.update({ multiplier }),
    clampMultiplierField,
    paceReady: paceStored !== undefined,
    location: location.values.location,
    setLocation: (value: string) => location.update({ location: value }),
    locationReady: locationStored !== undefined,
    /** The reads whose failure the sections show in place of their fields. */
    reads: { speed: speedQuery, jobSearch: jobSearchQuery, proxy: proxyQuery, inbox: inboxQuery },
    /** What the proxy form is filled from. */
    proxyFacts: [
      { what: 'proxy settings', read: proxyQuery },
      { what: 'the platforms', read: boardList },
    ] satisfies Fact[],
    proxy: proxy.values,
    updateProxy: proxy.update,
    proxyRead: proxyStored ? proxyRead : undefined,
    boards,
    saveProxyNow: () => void saveProxyNow(),
    proxySaving: saveProxy.isPending,
    replies: replies.values,
    repliesLoaded: repliesStored !== undefined,
    /** Reading as saved, not as switched in the form. */
    repliesReadingOn: repliesStored !== undefined && replies.base.enabled,
    repliesPasswordSet: inboxQuery.data?.passwordSet === true,
    updateReplies: replies.update,
    repliesSaved,
    /** Before "Save job replies": the inbox settings as stored now, with the user's changes over them. */
    freshReplies: replies.fresh,
    parts,
    dirty: anyDirty(parts),
    saving: saveSettings.isPending || saveMultiplier.isPending || saveLocation.isPending || saveProxy.isPending,
    saveAll,
  };
}

export type SettingsState = ReturnType<typeof useSettingsState>;
