// The settings page's state: the form fed by its reads (each filling once per
// visit), the job-replies form, what is unsaved, and "Save settings".
import { useQuery } from '@tanstack/react-query';
import { useEffect, useMemo, useRef, useState } from 'react';
import { viewOf, type Fact } from '../../shared/components/ReadState';
import { useBoardList } from '../../shared/domain/boards';
import { useInboxSettings } from '../../shared/domain/inbox';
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
  dirtyParts,
  formFromSettings,
  localeUses12h,
  proxyFormFromRead,
  proxyWriteBody,
  settingsSnapshot,
  settingsWriteBody,
  validPort,
  type ProxyForm,
  type SettingsForm,
} from './form';
import { DEFAULT_REPLIES_FORM, repliesAfterRead, repliesDirty, type RepliesForm } from './replies';

const NO_BOARDS: never[] = [];

export function useSettingsState() {
  const settingsRead = useSettingsRead();
  const boardList = useBoardList();
  const proxyQuery = useQuery(proxySettingsQuery);
  const speedQuery = useSpeedSettings();
  const jobSearchQuery = useJobSearchSettings();
  const inboxQuery = useInboxSettings();

  const [form, setForm] = useState<SettingsForm>(DEFAULT_FORM);
  const [baseline, setBaseline] = useState<string | null>(null);
  const [proxy, setProxy] = useState<ProxyForm>(DEFAULT_PROXY_FORM);
  const [proxyFilled, setProxyFilled] = useState(false);
  const [multiplier, setMultiplier] = useState('1');
  const [paceFilled, setPaceFilled] = useState(false);
  const [location, setLocation] = useState('');
  const [locationFilled, setLocationFilled] = useState(false);
  const [replies, setReplies] = useState<{ form: RepliesForm; base: RepliesForm | null }>({
    form: DEFAULT_REPLIES_FORM,
    base: null,
  });

  const fields = useMemo(() => (settingsRead.data ? readSettingsFields(settingsRead.data) : undefined), [settingsRead.data]);
  // The proxy's routing waits for the board list (see `unread`): until then no board is named.
  const boardsView = viewOf(boardList);
  const boardRecords = boardsView.state === 'ready' ? boardsView.data : undefined;
  const boards = useMemo(() => (boardRecords ? boardRecords.map((b) => b.slug) : NO_BOARDS), [boardRecords]);
  const proxyRead = useMemo(() => (proxyQuery.data ? readProxy(proxyQuery.data) : undefined), [proxyQuery.data]);
  const multiplierRead = speedQuery.data === undefined ? undefined : readDelayMultiplier(speedQuery.data);
  const locationRead = jobSearchQuery.data === undefined ? undefined : readLocation(jobSearchQuery.data);

  // Each read fills its fields on its first arrival only; later reads leave the edits alone.
  const settingsFilled = useRef(false);
  useEffect(() => {
    if (!fields || settingsFilled.current) return;
    settingsFilled.current = true;
    const next = formFromSettings(DEFAULT_FORM, fields, localeUses12h());
    setForm(next);
    setBaseline(settingsSnapshot(next));
  }, [fields]);

  useEffect(() => {
    if (proxyFilled || !proxyRead || !boardRecords) return;
    setProxy(proxyFormFromRead(proxyRead, boards));
    setProxyFilled(true);
  }, [proxyFilled, proxyRead, boardRecords, boards]);

  useEffect(() => {
    if (paceFilled || multiplierRead === undefined) return;
    setMultiplier(String(multiplierRead));
    setPaceFilled(true);
  }, [paceFilled, multiplierRead]);

  useEffect(() => {
    if (locationFilled || locationRead === undefined) return;
    setLocation(locationRead);
    setLocationFilled(true);
  }, [locationFilled, locationRead]);

  // The job-replies form follows every read unless it holds unsaved edits.
  useEffect(() => {
    if (inboxQuery.data) setReplies((r) => repliesAfterRead(r.form, r.base, inboxQuery.data));
  }, [inboxQuery.data]);

  const parts = dirtyParts({
    form,
    baseline,
    multiplier,
    multiplierRead: paceFilled ? multiplierRead : undefined,
    location,
    locationRead: locationFilled ? locationRead : undefined,
    proxy,
    proxyRead: proxyFilled ? proxyRead : undefined,
    boards,
    replies: repliesDirty(replies.form, replies.base),
  });

  const saveSettings = useSaveSettings();
  const saveMultiplier = useSaveMultiplier();
  const saveLocation = useSaveLocation();
  const saveProxy = useSaveProxy();

  const update = (patch: Partial<SettingsForm>) => setForm((f) => ({ ...f, ...patch }));
  const updateProxy = (patch: Partial<ProxyForm>) => setProxy((p) => ({ ...p, ...patch }));
  const updateReplies = (patch: Partial<RepliesForm>) => setReplies((r) => ({ ...r, form: { ...r.form, ...patch } }));

  /** After "Save job replies": the sent fields are the new base and the password field empties. */
  const repliesSaved = (sent: RepliesForm) =>
    setReplies((r) => ({
      form: r.form.password === sent.password ? { ...r.form, password: '' } : r.form,
      base: { ...sent, password: '' },
    }));

  const clampBrowserField = () => update({ concurrentBrowsers: String(clampBrowsers(form.concurrentBrowsers)) });
  const clampMultiplierField = () => setMultiplier(String(clampMultiplier(multiplier)));

  /** "Save proxy", and the proxy part of "Save settings". */
  const saveProxyNow = () => {
    if (!proxyRead) return;
    if (proxy.port.trim() !== '' && !validPort(proxy.port)) {
      addToast('error', 'Proxy not saved: the port must be a whole number from 1 to 65535.');
      return;
    }
    const sent = proxy;
    saveProxy.mutate(proxyWriteBody(sent, proxyRead, boards), {
      // A saved password is stored: the field empties unless the user typed on meanwhile.
      onSuccess: () => setProxy((p) => (p.password === sent.password ? { ...p, password: '' } : p)),
    });
  };

  const saveAll = () => {
    const sent: SettingsForm = { ...form, concurrentBrowsers: String(clampBrowsers(form.concurrentBrowsers)) };
    const paceValue = clampMultiplier(multiplier);
    setForm(sent);
    setMultiplier(String(paceValue));

    saveSettings.mutate(settingsWriteBody(sent), {
      onSuccess: () => {
        setBaseline(settingsSnapshot({ ...sent, apiKey: '' }));
        // A saved key is stored: the field empties unless the user typed on meanwhile.
        setForm((f) => (f.apiKey === sent.apiKey ? { ...f, apiKey: '' } : f));
      },
    });
    if (paceFilled && paceValue !== multiplierRead) saveMultiplier.mutate(paceValue);
    if (parts.location) saveLocation.mutate(location.trim());
    if (parts.proxy) saveProxyNow();
  };

  return {
    fields,
    settingsRead,
    boardList,
    form,
    update,
    clampBrowserField,
    multiplier,
    setMultiplier,
    clampMultiplierField,
    paceReady: paceFilled,
    location,
    setLocation,
    locationReady: locationFilled,
    /** The reads whose failure the sections show in place of their fields. */
    reads: { speed: speedQuery, jobSearch: jobSearchQuery, proxy: proxyQuery, inbox: inboxQuery },
    /** What the proxy form is filled from. */
    proxyFacts: [
      { what: 'proxy settings', read: proxyQuery },
      { what: 'the platforms', read: boardList },
    ] satisfies Fact[],
    proxy,
    updateProxy,
    proxyRead: proxyFilled ? proxyRead : undefined,
    boards,
    saveProxyNow,
    proxySaving: saveProxy.isPending,
    replies: replies.form,
    repliesLoaded: replies.base !== null,
    /** Reading as saved, not as switched in the form. */
    repliesReadingOn: replies.base?.enabled === true,
    repliesPasswordSet: inboxQuery.data?.passwordSet === true,
    updateReplies,
    repliesSaved,
    parts,
    dirty: anyDirty(parts),
    saving: saveSettings.isPending || saveMultiplier.isPending || saveLocation.isPending || saveProxy.isPending,
    saveAll,
  };
}

export type SettingsState = ReturnType<typeof useSettingsState>;
