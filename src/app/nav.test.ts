import { currentItem } from './nav';
import { qaTarget } from './QaRedirect';
import { splitTarget } from '../shared/components/navigation';

describe('the current page', () => {
  // Paths may lie under several items; one is the page, and only it looks and is announced current.
  it.each([
    ['/', 'Dashboard'],
    ['/platforms/indeed/config', 'Dashboard'],
    ['/rules', 'Dashboard'],
    ['/rulesets', null],
    ['/analytics', 'Activity'],
    ['/risk', 'Activity'],
    ['/pipelines', null],
    ['/resume', 'Your background'],
    ['/qa/library', 'Your background'],
    ['/qa/ai-cache', 'Assistant'],
    ['/qa', 'Assistant'],
    ['/settings/ai-voice', 'Generators'],
    ['/settings', 'Settings'],
    ['/logs', 'System'],
    ['/quickstart', null],
  ])('%s is %s', (pathname, label) => {
    expect(currentItem(pathname)?.label ?? null).toBe(label);
  });
});

describe('/qa targets', () => {
  it.each([
    ['ai-cache', '/assistant?tab=auto'],
    ['ask', '/assistant?tab=helper'],
    ['manual', '/assistant?tab=helper'],
    ['other', '/background?tab=answers'],
    [null, '/background?tab=answers'],
  ])('tab %s goes to %s', (tab, target) => {
    expect(qaTarget(tab)).toBe(target);
  });
});

describe('splitTarget', () => {
  it.each([
    ['/analytics?tab=jobs', { pathname: '/analytics', search: '?tab=jobs', hash: '' }],
    ['/settings', { pathname: '/settings', search: '', hash: '' }],
    ['/database?tab=logs#end', { pathname: '/database', search: '?tab=logs', hash: '#end' }],
    ['?tab=x', { pathname: '/', search: '?tab=x', hash: '' }],
    ['/background?tab', { pathname: '/background', search: '?tab', hash: '' }],
    ['/jobs?q=data%20engineer&sort=date', { pathname: '/jobs', search: '?q=data%20engineer&sort=date', hash: '' }],
    ['/jobs?q=c%2B%2B+dev&&x=%3D', { pathname: '/jobs', search: '?q=c%2B%2B+dev&&x=%3D', hash: '' }],
    ['/settings?#privacy', { pathname: '/settings', search: '', hash: '#privacy' }],
  ])('%s', (target, parts) => {
    expect(splitTarget(target)).toEqual(parts);
  });
});
