// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../api/testing';
import { openExternal } from './openExternal';

afterEach(() => {
  delete window.__CORVANE_IPC__;
});

describe('openExternal', () => {
  it.each([
    ['https://accounts.google.com/o/oauth2/auth?x=1', true],
    ['http://example.com/job/1', true],
    ['mailto:recruiter@example.com', true],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
    ['data:text/html,<script>1</script>', false],
    ['not a url', false],
  ])('%s is opened: %s', async (url, opened) => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(await openExternal(url)).toBe(opened);
    expect(open).toHaveBeenCalledTimes(opened ? 1 : 0);
  });

  it('uses the shell opener when there is one, and no new window', async () => {
    const shell = installFakeShell({ 'plugin:opener|open_url': () => null });
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    expect(await openExternal('https://example.com/a b')).toBe(true);
    expect(shell.invoke).toHaveBeenCalledWith('plugin:opener|open_url', { url: 'https://example.com/a%20b' });
    expect(open).not.toHaveBeenCalled();
  });

  it('falls back to a new window without a link back when the opener refuses', async () => {
    installFakeShell({ 'plugin:opener|open_url': () => Promise.reject('not allowed') });
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(await openExternal('https://example.com/')).toBe(true);
    expect(open).toHaveBeenCalledWith('https://example.com/', '_blank', 'noopener,noreferrer');
    expect(warn).toHaveBeenCalled();
  });
});
