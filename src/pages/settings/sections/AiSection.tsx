import { Link } from 'react-router-dom';
import { failureText } from '../../../shared/api/errorText';
import { Field } from '../../../shared/components/PageParts';
import { isAiProvider } from '../read';
import { addToast } from '../../../shared/toasts/store';
import { useAckByokAlerts, useByokAlerts, useModels, useRefreshModels, useTestAiKey, type ByokAlerts } from '../api';
import { ReadBlock, ReadInline } from '../../../shared/components/ReadState';
import { modelOptions, modelsFoundText, PROVIDER_ORDER, PROVIDERS } from '../form';
import { RadioGroup, SecretField, Section } from '../ui';
import type { SettingsState } from '../useSettingsState';
import { failedWith } from '../../../shared/toasts/failure';

/** The own-key alert banner at the top of the page; while its read is loading or failed, that instead. */
export function ByokAlertBanner() {
  const alerts = useByokAlerts();
  return (
    <ReadBlock read={alerts} what="your own AI key's alerts">
      {(a) => (a.count > 0 ? <ByokAlert alerts={a} /> : null)}
    </ReadBlock>
  );
}

function ByokAlert({ alerts: a }: { alerts: ByokAlerts }) {
  const ack = useAckByokAlerts();
  return (
    <div className="notice notice-amber" role="status">
      <div>
        <p className="notice-title">Your own AI key needed a hand</p>
        <p className="notice-text">{a.latest || 'Your own AI key failed and Corvane used its built-in AI instead.'}</p>
        {a.totalSinceAck > 1 && (
          <p className="notice-text">
            Happened {a.totalSinceAck} times since you last checked. Your applications still got real answers — but check
            your provider’s quota or billing.
          </p>
        )}
      </div>
      <button
        type="button"
        className="button button-small"
        disabled={ack.isPending}
        onClick={() =>
          ack.mutate(undefined, {
            onSuccess: () => addToast('success', 'Dismissed.'),
            onError: failedWith("Couldn't dismiss"),
          })
        }
      >
        Dismiss alert
      </button>
    </div>
  );
}

function OwnProvider({ s }: { s: SettingsState }) {
  const { provider, model, apiKey } = s.form;
  const models = useModels(provider, true);
  const refresh = useRefreshModels();
  const test = useTestAiKey();
  const options = modelOptions(provider, models.data, model);
  const keySaved = s.fields?.ai?.keysSet[provider] === true;

  return (
    <div className="inset-panel">
      <div className="field-grid">
        <Field label="Provider" htmlFor="ai-provider">
          <select
            id="ai-provider"
            className="select"
            value={provider}
            onChange={(e) => {
              if (isAiProvider(e.target.value)) s.update({ provider: e.target.value, model: '' });
            }}
          >
            {PROVIDER_ORDER.map((p) => (
              <option key={p} value={p}>
                {PROVIDERS[p].label}
              </option>
            ))}
          </select>
        </Field>
        <SecretField
          id="ai-key"
          label="API key"
          value={apiKey}
          onChange={(v) => s.update({ apiKey: v })}
          placeholder={PROVIDERS[provider].keyHint}
          showLabel="Show key"
          hideLabel="Hide key"
        />
        <Field label="Model" htmlFor="ai-model">
          <div className="secret-row">
            <select id="ai-model" className="select" value={model} onChange={(e) => s.update({ model: e.target.value })}>
              <option value="">Provider default</option>
              {options.map((m) => (
                <option key={m} value={m}>
                  {m}
                </option>
              ))}
            </select>
            <button
              type="button"
              className="button button-small"
              disabled={refresh.isPending}
              onClick={() =>
                refresh.mutate(provider, {
                  onSuccess: (found) => addToast('success', modelsFoundText(found.length, provider)),
                  onError: (error) => addToast('error', `Refresh failed: ${failureText(error) || 'check your API key'}`),
                })
              }
            >
              {refresh.isPending && refresh.variables === provider ? 'Refreshing…' : 'Refresh'}
            </button>
          </div>
          {/* Until the provider's list is read, the built-in one is offered. */}
          <ReadInline read={models} what={`the ${PROVIDERS[provider].label} models`}>
            {() => null}
          </ReadInline>
        </Field>
      </div>
      <p className="settings-line">{keySaved ? 'API key saved.' : 'No key saved yet.'}</p>
      <div className="button-row">
        <button
          type="button"
          className="button"
          disabled={test.isPending}
          onClick={() =>
            test.mutate(
              { provider, apiKey: apiKey.trim() },
              {
                onSuccess: (r) => addToast(r.success ? 'success' : 'error', r.message),
                onError: failedWith("Couldn't run the test"),
              },
            )
          }
        >
          {test.isPending ? 'Testing…' : 'Test API'}
        </button>
      </div>
    </div>
  );
}

export function AiSection({ s }: { s: SettingsState }) {
  return (
    <Section id="ai" title="How the AI answers for you" subtitle="Which model writes your screening answers, and whose budget it spends.">
      <RadioGroup
        legend="AI for screening answers"
        name="ai-choice"
        value={s.form.aiChoice}
        options={[
          {
            value: 'builtin',
            label: (
              <>
                Use built-in AI <span className="field-hint">(recommended)</span>
              </>
            ),
            note: 'Powered by Google Gemini. No setup needed.',
          },
          {
            value: 'byok',
            label: 'Use your own AI provider (BYOK)',
            note: 'Bring your own API key for OpenAI, Anthropic, DeepSeek, or Gemini.',
          },
        ]}
        onChange={(aiChoice) => s.update({ aiChoice })}
      />
      {s.form.aiChoice === 'byok' && <OwnProvider s={s} />}
      <p className="settings-line">
        Tone and phrasing of cover letters live in <Link to="/generators">Generators → AI Voice</Link>.
      </p>
    </Section>
  );
}
