import { describe, expect, it } from 'vitest';
import { readSignInStatus, signedInWhen } from './logic';

describe('sign-in status', () => {
  it.each([
    [{ status: 'healthy', needs_reauth: false }, true],
    [{ status: 'warning', needs_reauth: false }, true],
    [{ status: 'warning' }, false],
    [{ status: 'healthy', needs_reauth: 'false' }, false],
    [{ status: 'expired', needs_reauth: false }, false],
    [{ status: 'healthy', needs_reauth: true }, false],
    [null, false],
  ])('%j signed in: %s', (answer, signedIn) => {
    expect(readSignInStatus(answer).signedIn).toBe(signedIn);
  });

  it.each([
    [{ details: { verified_at: 1_700_000_000 } }, 1_700_000_000],
    [{ details: { verified_at: '1700000000' } }, null],
    [{ details: null }, null],
  ])('verified at from %j', (answer, at) => {
    expect(readSignInStatus(answer).verifiedAt).toBe(at);
  });
});

describe('signed in … ago', () => {
  const now = 1_800_000_000;
  const HOUR = 3600;
  it.each([
    [0, 'today'],
    [23 * HOUR, 'today'],
    [-5 * HOUR, 'today'],
    [24 * HOUR, 'yesterday'],
    [36 * HOUR, 'yesterday'],
    [47.9 * HOUR, 'yesterday'],
    [49 * HOUR, '2 days ago'],
    [10 * 24 * HOUR, '10 days ago'],
  ])('%i seconds ago reads %s', (ago, text) => {
    expect(signedInWhen(now - ago, now)).toBe(text);
  });
});
