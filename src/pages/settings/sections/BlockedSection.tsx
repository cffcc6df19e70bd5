import { useState } from 'react';
import { firstUnread, Loading, ReadBlock, type Fact } from '../../../shared/components/ReadState';
import { Field } from '../../../shared/components/PageParts';
import { Switch } from '../../../shared/components/Switch';
import { addToast } from '../../../shared/toasts/store';
import { useCaptchaKeys, useCaptchaMode, useSaveCaptchaKey, useSetCaptchaMode, useTestProxy } from '../api';
import { proxyTestBlocked } from '../form';
import { FoldedSection, SecretField } from '../ui';
import type { SettingsState } from '../useSettingsState';
import { failedSo, failedWith } from '../../../shared/toasts/failure';

type Captcha = { mode: ReturnType<typeof useCaptchaMode>; keys: ReturnType<typeof useCaptchaKeys> };

/** The CAPTCHA reads the section draws: the mode, and whether a key is saved while the own key is used. */
const captchaFacts = ({ mode, keys }: Captcha): Fact[] => [
  { what: 'the CAPTCHA solver setting', read: mode },
  ...(mode.data?.builtIn === false ? [{ what: 'whether a CapSolver key is saved', read: keys }] : []),
];

function CaptchaSolver({ mode, keys }: Captcha) {
  const setMode = useSetCaptchaMode();
  const saveKey = useSaveCaptchaKey();
  const [key, setKey] = useState('');
  const saved = keys.data?.capsolver === true;

  const switchTo = (useBuiltIn: boolean) =>
    setMode.mutate(useBuiltIn, {
      onSuccess: () => addToast('success', useBuiltIn ? 'Using the built-in CapSolver' : 'Switched to your own CapSolver key'),
      onError: failedSo('The CAPTCHA solver was not switched.'),
    });

  const save = () => {
    const trimmed = key.trim();
    if (!trimmed) return void addToast('info', 'No key to save.');
    saveKey.mutate(trimmed, {
      onSuccess: () => {
        addToast('success', 'CapSolver API key saved');
        setKey('');
      },
      onError: failedWith('Failed to save'),
    });
  };

  return (
    <div className="settings-group">
      <h3 className="group-title">CAPTCHA solver</h3>
      <ReadBlock read={mode} what="the CAPTCHA solver setting">
        {({ builtIn }) =>
          builtIn ? (
            <p className="settings-line">
              Built-in CapSolver <span className="badge badge-sage">included</span>{' '}
              <button type="button" className="link-button" disabled={setMode.isPending} onClick={() => switchTo(false)}>
                Use your own CapSolver key instead
              </button>
            </p>
          ) : (
            <>
              <p className="settings-line">
                Using your own CapSolver key.{' '}
                <button type="button" className="link-button" disabled={setMode.isPending} onClick={() => switchTo(true)}>
                  Switch back to built-in
                </button>
              </p>
              <div className="inset-panel">
                <p className="field-help">Stored locally. The saved key is never shown back — leave the field blank to keep what’s saved.</p>
                <ReadBlock read={keys} what="whether a CapSolver key is saved">
                  {() => null}
                </ReadBlock>
                <SecretField
                  id="capsolver-key"
                  label={
                    <>
                      CapSolver API key {saved && <span className="badge badge-sage">saved</span>}
                    </>
                  }
                  value={key}
                  onChange={setKey}
                  placeholder={saved ? '•••• saved ••••' : keys.data ? 'paste key…' : undefined}
                  showLabel="Show key"
                  hideLabel="Hide key"
                />
                <p className="field-help">
                  Used directly when the built-in CapSolver is off. Handles reCAPTCHA, hCaptcha, and Cloudflare Turnstile.
                </p>
                <div className="button-row">
                  <button type="button" className="button button-primary" disabled={saveKey.isPending} onClick={save}>
                    {saveKey.isPending ? 'Saving…' : 'Save key'}
                  </button>
                </div>
              </div>
            </>
          )
        }
      </ReadBlock>
    </div>
  );
}

/** The proxy form before it was filled: what it waits for, or what could not be read. */
function ProxyUnread({ s }: { s: SettingsState }) {
  const unread = firstUnread(s.proxyFacts);
  if (!unread) return <Loading what="proxy settings" />;
  return (
    <ReadBlock read={unread.view} what={unread.what}>
      {() => null}
    </ReadBlock>
  );
}

function ProxySettings({ s }: { s: SettingsState }) {
  const test = useTestProxy();
  const p = s.proxy;

  const runTest = () => {
    const blocked = proxyTestBlocked(p);
    if (blocked) return void addToast('error', blocked);
    test.mutate(
      { host: p.host.trim(), port: p.port.trim(), username: p.username, password: p.password },
      {
        onSuccess: (r) => {
          if (!r.success) return void addToast('error', r.error || 'Proxy test failed');
          const text = r.proxyIp
            ? `Connected as ${r.proxyIp}${r.realIp ? ` (real: ${r.realIp})` : ''}`
            : r.message || 'Proxy works';
          addToast('success', text);
        },
        onError: failedWith('Test failed'),
      },
    );
  };

  return (
    <div className="settings-group">
      <h3 className="group-title">Proxy</h3>
      <p className="field-help">Route the automation through your own proxy. Optional — but it's what clears a hard IP block.</p>
      {!s.proxyRead ? (
        <ProxyUnread s={s} />
      ) : (
        <>
          <Switch checked={p.enabled} onChange={(enabled) => s.updateProxy({ enabled })}>
            Enable proxy
          </Switch>
          {p.enabled && (
            <>
              <div className="field-grid">
                <Field label="Host" htmlFor="proxy-host">
                  <input id="proxy-host" className="input" value={p.host} onChange={(e) => s.updateProxy({ host: e.target.value })} />
                </Field>
                <Field label="Port" htmlFor="proxy-port">
                  <input
                    id="proxy-port"
                    className="input"
                    type="number"
                    inputMode="numeric"
                    placeholder="8080"
                    value={p.port}
                    onChange={(e) => s.updateProxy({ port: e.target.value })}
                  />
                </Field>
                <Field label="Username" htmlFor="proxy-user">
                  <input
                    id="proxy-user"
                    className="input"
                    autoComplete="off"
                    placeholder="optional"
                    value={p.username}
                    onChange={(e) => s.updateProxy({ username: e.target.value })}
                  />
                </Field>
                <SecretField
                  id="proxy-password"
                  label="Password"
                  value={p.password}
                  onChange={(password) => s.updateProxy({ password })}
                  placeholder={s.proxyRead.passwordSet ? '•••• keep saved ••••' : 'optional'}
                  showLabel="Show password"
                  hideLabel="Hide password"
                  wide
                />
              </div>
              <p className="field-help">Which boards go through the proxy is chosen on each board's configuration page (“Route through proxy”).</p>
            </>
          )}
          <div className="button-row">
            <button type="button" className="button" disabled={!p.enabled || test.isPending} onClick={runTest}>
              {test.isPending ? 'Testing…' : 'Test connection'}
            </button>
            <button type="button" className="button button-primary" disabled={s.proxySaving} onClick={s.saveProxyNow}>
              {s.proxySaving ? 'Saving…' : 'Save proxy'}
            </button>
          </div>
        </>
      )}
    </div>
  );
}

export function BlockedSection({ s, open, onToggle }: { s: SettingsState; open: boolean; onToggle: () => void }) {
  // Read with the page, so the closed section can say when one of them did not load.
  const mode = useCaptchaMode();
  const captcha = { mode, keys: useCaptchaKeys(mode.data?.builtIn === false) };
  return (
    <FoldedSection
      id="blocked"
      title="When sites block you"
      subtitle="CAPTCHA solving and proxy routing. Open this when a job board starts calling you a bot — otherwise you never need it."
      open={open}
      onToggle={onToggle}
      reads={[...captchaFacts(captcha), ...s.proxyFacts]}
    >
      <CaptchaSolver {...captcha} />
      <ProxySettings s={s} />
    </FoldedSection>
  );
}
