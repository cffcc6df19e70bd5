import { currentItem, isItemActive, NAV_SECTIONS } from './nav';
import { qaTarget } from './QaRedirect';
import { splitTarget } from '../shared/components/navigation';

const activeLabels = (pathname: string) =>
  NAV_SECTIONS.flatMap((s) => s.items)
    .filter((item) => isItemActive(item, pathname))
    .map((item) => item.label);

describe('sidebar active rule', () => {
  it.each([
    ['/', ['Dashboard']],
    ['/platforms/indeed/config', ['Dashboard']],
    ['/rules', ['Dashboard']],
    ['/rulesets', []],
    ['/analytics', ['Activity']],
    ['/risk', ['Activity']],
    ['/pipelines', []],
    ['/resume', ['Your background']],
    ['/qa/ai-cache', ['Assistant']],
    ['/settings', ['Settings']],
    ['/settings/ai-voice', ['Generators', 'Settings']],
    ['/logs', ['System']],
    ['/quickstart', []],
  ])('%s marks %j', (pathname, labels) => {
    expect(activeLabels(pathname).sort()).toEqual([...labels].sort());
  });
});

describe('the current page', () => {
  // Several items may be active; one is the page, and only it is announced as such.
  it.each([
    ['/', 'Dashboard'],
    ['/qa/library', 'Your background'],
    ['/qa/ai-cache', 'Assistant'],
    ['/settings/ai-voice', 'Generators'],
    ['/settings', 'Settings'],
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
