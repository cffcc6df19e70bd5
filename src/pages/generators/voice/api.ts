// Writing-voice calls: the cover-letter tone, the writing samples and the preview.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { AI_TIMEOUT_MS, apiClient } from '../../../shared/api/client';
import { useMutation } from '../../../shared/query/mutation';
import { addToast } from '../../../shared/toasts/store';
import { failureMessage } from '../common/format';
import { readSamples, readTone } from './logic';
import { asObject, text } from '../../../shared/domain/json';

export const voiceKeys = {
  tone: ['profile', 'cover-letter-tone'] as const,
  samples: ['settings', 'ai-voice'] as const,
};

const handled = { handlesError: true } as const;

export function useTone() {
  return useQuery({
    queryKey: voiceKeys.tone,
    queryFn: async () => readTone(await apiClient.get('/api/user-profile/cover-letter-tone')),
    staleTime: 60_000,
  });
}

export const samplesQuery = {
  queryKey: voiceKeys.samples,
  queryFn: async () => readSamples(await apiClient.get('/api/settings/ai-voice')) ?? [],
};

export function useSamples() {
  return useQuery({ ...samplesQuery, staleTime: 30_000 });
}

export function useVoiceActions() {
  const client = useQueryClient();
  const saveTone = useMutation({
    mutationFn: async (tone: string) => readTone(await apiClient.put('/api/user-profile/cover-letter-tone', { tone })),
    meta: handled,
    onSuccess: (tone) => client.setQueryData(voiceKeys.tone, tone),
  });
  // The answer's list (texts or objects with text) goes into the cache, which is then fetched again;
  // the outcome is told wherever the user went.
  const saveSamples = useMutation({
    mutationFn: async (samples: string[]) => readSamples(await apiClient.post('/api/settings/ai-voice', { samples })),
    meta: handled,
    onSuccess: (samples) => {
      addToast('success', 'Voice samples saved.');
      if (samples) client.setQueryData(voiceKeys.samples, samples);
      void client.invalidateQueries({ queryKey: voiceKeys.samples, exact: true });
    },
    onError: (err) => addToast('error', failureMessage('Save failed', err, 'unknown error')),
  });
  // The preview waits for the AI model and is never repeated by the client.
  const preview = useMutation({
    mutationFn: async (samples: string[]) =>
      text(
        asObject(
          await apiClient.post('/api/settings/ai-voice/preview', { samples }, { timeoutMs: AI_TIMEOUT_MS, maxRetries: 0 }),
        )?.cover_letter,
      ),
    meta: handled,
  });
  return { saveTone, saveSamples, preview };
}
