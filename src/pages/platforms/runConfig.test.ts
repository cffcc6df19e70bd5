import { describe, expect, it } from 'vitest';
import { capBar, checkCap, checkJobsPerRun, proxyRoutingBody } from './runConfig';
import { readProxy } from '../../shared/domain/proxySettings';

describe('number fields', () => {
  it.each([
    ['', { ok: false, message: 'Enter how many jobs to pull per run (1–500).' }],
    ['  ', { ok: false, message: 'Enter how many jobs to pull per run (1–500).' }],
    ['501', { ok: false, message: 'Jobs per run must be a whole number between 1 and 500.' }],
    ['0', { ok: false, message: 'Jobs per run must be a whole number between 1 and 500.' }],
    ['2.5', { ok: false, message: 'Jobs per run must be a whole number between 1 and 500.' }],
    ['1e2', { ok: false, message: 'Jobs per run must be a whole number between 1 and 500.' }],
    ['500', { ok: true, value: 500 }],
    [' 12 ', { ok: true, value: 12 }],
  ])('jobs per run %j', (text, expected) => {
    expect(checkJobsPerRun(text)).toEqual(expected);
  });

  it.each([
    ['', { ok: true, value: null }],
    ['12.5', { ok: false, message: 'Cap must be a whole number between 1 and 500.' }],
    ['0', { ok: false, message: 'Cap must be a whole number between 1 and 500.' }],
    ['-3', { ok: false, message: 'Cap must be a whole number between 1 and 500.' }],
    ['40', { ok: true, value: 40 }],
  ])('cap %j', (text, expected) => {
    expect(checkCap(text)).toEqual(expected);
  });

  it.each([
    [3, 12, { percent: 25, warm: false }],
    [9, 12, { percent: 75, warm: true }],
    [30, 12, { percent: 100, warm: true }],
    [1, 0, { percent: 100, warm: true }],
    [0, null, { percent: 0, warm: false }],
  ])('cap bar for %i of %s', (applied, effective, expected) => {
    expect(capBar(applied, effective)).toEqual(expected);
  });
});

describe('proxy routing of one board', () => {
  it('routing a board keeps every other setting and board, and never sends the password', () => {
    const proxy = readProxy({
      proxy: { enabled: true, host: 'h', port: 8080, username: 'u', disabled_platforms: ['indeed', 'linkedin'], password_set: true },
    });
    expect(proxyRoutingBody(proxy, 'linkedin', true)).toEqual({
      host: 'h', port: '8080', username: 'u', password: '', country: 'US', enabled: true, disabled_platforms: ['indeed'],
    });
    expect(proxyRoutingBody(proxy, 'dice', false).disabled_platforms).toEqual(['indeed', 'linkedin', 'dice']);
  });
});
