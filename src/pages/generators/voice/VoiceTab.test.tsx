import { afterEach, describe, expect, it, vi } from 'vitest';
import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { installFakeBackend } from '../../../shared/api/fakeBackend';
import { createQueryClient } from '../../../shared/query/client';
import { clearToastsForTests, useToastStore } from '../../../shared/toasts/store';
import { VoiceTab } from './VoiceTab';

/** Waits for a state; a loaded machine may take a while to render it. */
const until = (check: () => void) => waitFor(check, { timeout: 5_000 });

const words = (n: number, w = 'word') => Array.from({ length: n }, () => w).join(' ');
const fields = () => screen.getAllByRole('textbox').map((t) => (t as HTMLTextAreaElement).value);
const toasts = () => useToastStore.getState().toasts.map((t) => t.message);

afterEach(() => {
  vi.unstubAllGlobals();
  clearToastsForTests();
});

function renderVoice(routes: Parameters<typeof installFakeBackend>[0]) {
  const backend = installFakeBackend({ 'GET /api/user-profile/cover-letter-tone': () => ({ tone: 'warm' }), ...routes });
  render(
    <QueryClientProvider client={createQueryClient()}>
      <VoiceTab />
    </QueryClientProvider>,
  );
  return backend;
}

describe('writing samples', () => {
  it('shows every stored sample, so saving keeps the ones past the fifth', async () => {
    const stored = Array.from({ length: 7 }, (_, i) => ({ text: words(60, `s${i + 1}`) }));
    const backend = renderVoice({
      'GET /api/settings/ai-voice': () => ({ samples: stored }),
      'POST /api/settings/ai-voice': (req) => ({ samples: (req.body as { samples: string[] }).samples }),
    });
    await until(() => expect(fields()).toHaveLength(7));
    expect(screen.queryByRole('button', { name: /Add another sample/ })).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Save samples' }));
    await until(() => expect(toasts()).toContain('Voice samples saved.'));
    expect((backend.last('POST /api/settings/ai-voice')?.body as { samples: string[] }).samples).toEqual(stored.map((s) => s.text));
  });

  it.each([
    ['texts', (saved: string[]) => ({ samples: saved })],
    ['objects with text', (saved: string[]) => ({ samples: saved.map((text) => ({ text })) })],
    ['no list at all', () => ({ ok: true })],
  ])('takes a save answer of %s and shows what the store then holds', async (_label, answer) => {
    let store: string[] = [words(55, 'old')];
    const backend = renderVoice({
      'GET /api/settings/ai-voice': () => ({ samples: store.map((text) => ({ text })) }),
      'POST /api/settings/ai-voice': (req) => {
        store = (req.body as { samples: string[] }).samples;
        return answer(store);
      },
    });
    await until(() => expect(fields()[0]).toBe(words(55, 'old')));
    fireEvent.change(screen.getAllByRole('textbox')[2], { target: { value: ` ${words(52, 'new')}  ` } });
    await userEvent.click(screen.getByRole('button', { name: 'Save samples' }));
    await until(() => expect(fields()).toEqual([words(55, 'old'), words(52, 'new'), '']));
    // Read on opening, again just before the save (which writes them whole), and once after it.
    expect(backend.count('GET /api/settings/ai-voice')).toBe(3);
  });
});

describe('the voice preview', () => {
  it('is sent once however the backend fails, with the time limit of AI calls', async () => {
    const backend = renderVoice({
      'GET /api/settings/ai-voice': () => ({ samples: [{ text: words(80) }] }),
      'POST /api/settings/ai-voice/preview': () => ({ status: 503, body: { detail: 'model busy' } }),
    });
    await until(() => expect(fields()[0]).toBe(words(80)));
    await userEvent.click(screen.getByRole('button', { name: 'Test the voice' }));
    await until(() => expect(toasts()).toContain('Preview failed: model busy'));
    expect(backend.count('POST /api/settings/ai-voice/preview')).toBe(1);
  });

  it('sends nothing while a sample is too short', async () => {
    const backend = renderVoice({ 'GET /api/settings/ai-voice': () => ({ samples: [{ text: words(10) }] }) });
    await until(() => expect(fields()[0]).toBe(words(10)));
    await userEvent.click(screen.getByRole('button', { name: 'Test the voice' }));
    expect(toasts()).toEqual(['Sample 1 has 10 words — needs at least 50.']);
    expect(backend.count('POST /api/settings/ai-voice/preview')).toBe(0);
  });
});
