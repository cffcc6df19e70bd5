import { describe, expect, it } from 'vitest';
import { bannerView, formatSize, progressText } from './bannerText';
import { INITIAL_UPDATE, useUpdateStore, type UpdateFields } from './store';
import type { AvailableUpdate } from './updater';

describe('sizes', () => {
  it.each([
    [0, '0 MB'],
    [-5, '0 MB'],
    [1, '0 KB'],
    [512 * 1024, '512 KB'],
    [1024 * 1024 - 1, '1024 KB'],
    [1024 * 1024, '1 MB'],
    [367001600, '350 MB'],
    [1024 ** 3 - 1, '1024 MB'],
    [1024 ** 3, '1.0 GB'],
    [1.45 * 1024 ** 3, '1.4 GB'],
  ])('%d bytes read %s', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});

describe('progress', () => {
  it.each<[number, number | null, number | null, string]>([
    [367001600, 734003200, 50, '50% (350 MB of 700 MB)'],
    [0, 734003200, 0, '0% (0 MB of 700 MB)'],
    [12 * 1024 * 1024, null, null, '12 MB'],
    [0, null, null, 'starting…'],
    [10, 0, null, '0 KB'],
  ])('%d of %s bytes (%s%%): %s', (downloaded, total, percent, text) => {
    expect(progressText(downloaded, total, percent)).toBe(text);
  });
});

describe('the banner', () => {
  const state = (patch: Partial<UpdateFields>): UpdateFields => ({ ...INITIAL_UPDATE, ...patch });

  it.each<[string, Partial<UpdateFields>, object | null]>([
    ['idle', {}, null],
    ['dismissed', { phase: 'ready', version: '0.2.0', dismissed: true }, null],
    [
      'available, before any progress',
      { phase: 'available', version: '0.2.0' },
      {
        state: 'downloading',
        kicker: 'Downloading update',
        text: 'Corvane v0.2.0 is downloading in the background — you can keep working.',
        progress: 'starting…',
        bar: 10,
      },
    ],
    [
      'half downloaded',
      { phase: 'downloading', version: '0.2.0', downloadedBytes: 367001600, totalBytes: 734003200, percent: 50 },
      { state: 'downloading', progress: '50% (350 MB of 700 MB)', bar: 50 },
    ],
    [
      'ready',
      { phase: 'ready', version: '0.2.0', percent: 100 },
      {
        state: 'ready',
        kicker: 'Update ready',
        text: 'Corvane v0.2.0 is downloaded and ready. Corvane will close, install it, and reopen.',
        progress: null,
        bar: null,
      },
    ],
    [
      'failed without a version or a text',
      { phase: 'error' },
      { state: 'error', kicker: 'Update failed', text: "A new Corvane couldn't be downloaded. unknown error" },
    ],
    [
      'failed with a text',
      { phase: 'error', version: '0.2.0', error: 'the update was signed with a different key' },
      { text: "Corvane v0.2.0 couldn't be downloaded. the update was signed with a different key" },
    ],
  ])('%s', (_name, patch, expected) => {
    const view = bannerView(state(patch));
    if (expected === null) expect(view).toBeNull();
    else expect(view).toMatchObject(expected);
  });
});

describe('the store', () => {
  const u: AvailableUpdate = { version: '0.2.0', currentVersion: '0.1.101', body: 'Notes', handle: {} };
  const s = () => useUpdateStore.getState();

  it('each action sets what it names', () => {
    s().reset();
    s().dismiss();
    s().setError('old');
    s().setAvailable(u);
    expect(s()).toMatchObject({ phase: 'available', version: '0.2.0', notes: 'Notes', update: u, dismissed: false, error: null });
    s().setProgress(5, 10, 50);
    s().startDownload();
    expect(s()).toMatchObject({ phase: 'downloading', downloadedBytes: 0, totalBytes: null, percent: null });
    s().setProgress(7, 10, 70);
    s().setReady();
    expect(s()).toMatchObject({ phase: 'ready', percent: 100, downloadedBytes: 7 });
    s().setInstalling(true);
    s().setError('broken');
    expect(s()).toMatchObject({ phase: 'error', error: 'broken', installing: false });
    s().setAvailable({ ...u, body: undefined });
    expect(s().notes).toBeNull();
    s().reset();
    expect(s()).toMatchObject(INITIAL_UPDATE);
  });
});
