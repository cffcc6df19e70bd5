import type { Page, Request, Route } from '@playwright/test';
import { ACCEPTED_AGREEMENT, emitShellEvent, expect, listening, nextFrames, test } from './fixtures.ts';
import { ROUTES } from './routes.ts';

// Every form follows its reads. On each route each filled control (text, number,
// select, checkbox, text area) is traced to the read that gave its value, by the
// value itself: the leaves of the JSON answers the route read that equal it. The
// page is left for another one in the app (the reads stay cached) and those
// leaves are answered with newer values; back on the page, the controls show the
// newer values and nothing says unsaved. Then one control is typed into and the
// reads are read again with newer values still, as after a backend restart: the
// typed value stays, the other controls follow. Last, another writer stores newer
// values straight into the backend between the page's read and the user's save of
// one field: every value the other writer stored survives, and the typed one is
// stored. Entry editors ("Edit") and a form behind a dialog (a skill's chip) are
// opened too.

interface Sweep {
  name: string;
  path: string;
  /** The walkthrough opens at the step it stored. */
  step?: number;
}

const SWEEPS: Sweep[] = [
  ...ROUTES.map((path) => ({ name: path, path })),
  ...[2, 3, 4].map((step) => ({ name: `/setup, step ${step}`, path: '/setup', step })),
];

/** A page without a form, visited between two visits of a form. */
const ELSEWHERE = '/analytics?tab=risk';
const STEP_KEY = 'corvane.setup.step';

type Kind = 'text' | 'number' | 'select' | 'checkbox' | 'textarea';

/** A filled control as the page shows it, named by its label and its place among controls of that label. */
interface Control {
  key: string;
  kind: Kind;
  value: string;
  /** The label, for telling which member of a record a switch stands for. */
  name: string;
  /** The card, section or form the control stands in. */
  part: number;
  /** A select's option values. */
  options: string[];
  max: number | null;
  /** In a dialog over the page. */
  dialog: boolean;
}

/** Where forms stand: the page's main part and a dialog over it (never a question asked before leaving). */
const FORM_ROOTS = 'main, [role="dialog"]';

/** The filled controls of the page's main part and of a dialog over it, with their values. */
function controlsOf(page: Page): Promise<Control[]> {
  return page.evaluate(() => {
    const kindOf = (el: Element): Kind | null => {
      if (el instanceof HTMLTextAreaElement) return 'textarea';
      if (el instanceof HTMLSelectElement) return 'select';
      if (!(el instanceof HTMLInputElement)) return null;
      if (el.type === 'checkbox') return 'checkbox';
      if (el.type === 'number') return 'number';
      return ['text', 'search', 'email', 'url', 'tel'].includes(el.type) ? 'text' : null;
    };
    const seen = new Map<string, number>();
    const parts: Element[] = [];
    const found: Control[] = [];
    const fields = ['input', 'textarea', 'select'].flatMap((tag) => [`main ${tag}`, `[role="dialog"] ${tag}`]).join(', ');
    for (const el of Array.from(document.querySelectorAll(fields))) {
      const kind = kindOf(el);
      if (!kind) continue;
      const field = el as HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement;
      // A label's own words: a control inside it (a text area, a list of options) is no part of its name.
      const label = field.labels?.[0];
      const words = label
        ? Array.from(label.querySelectorAll('*'))
            .filter((el) => el.matches('textarea, select, option'))
            .reduce((text, el) => text.replace(el.textContent ?? '', ''), label.textContent ?? '')
        : '';
      const name = (
        words ||
        field.getAttribute('aria-label') ||
        field.getAttribute('placeholder') ||
        field.name ||
        ''
      )
        .replace(/\s+/g, ' ')
        .trim();
      // A label may count what a read gave (a default of 15): the key leaves numbers out.
      const named = `${kind} "${name.replace(/\d+/g, '#')}"`;
      const n = seen.get(named) ?? 0;
      seen.set(named, n + 1);
      if (field.disabled || !field.checkVisibility({ visibilityProperty: true })) continue;
      const value = field instanceof HTMLInputElement && kind === 'checkbox' ? String(field.checked) : field.value;
      if (kind !== 'checkbox' && value.trim() === '') continue;
      const key = `${named} #${n + 1}`;
      const part = field.closest('form, section, article, li, .card, [class*="-card"], [role="dialog"]') ?? document.body;
      if (!parts.includes(part)) parts.push(part);
      // The control is found again by its key to type into it.
      field.dataset.sweepKey = key;
      found.push({
        key,
        kind,
        value,
        name,
        part: parts.indexOf(part),
        options: field instanceof HTMLSelectElement ? Array.from(field.options, (o) => o.value) : [],
        max: field instanceof HTMLInputElement && field.max !== '' ? Number(field.max) : null,
        dialog: field.closest('[role="dialog"]') !== null,
      });
    }
    return found;
  });
}

/** A plain value in a read's answer, by the read's address and the members leading to it. */
interface Leaf {
  read: string;
  at: (string | number)[];
  value: string | number | boolean;
}

/** The step into a text that holds JSON of its own (a rule's content). */
const IN_TEXT = '(json)';

function leavesOf(read: string, answer: unknown, at: (string | number)[] = []): Leaf[] {
  if (Array.isArray(answer)) return answer.flatMap((v, i) => leavesOf(read, v, [...at, i]));
  if (answer !== null && typeof answer === 'object') {
    return Object.entries(answer).flatMap(([k, v]) => leavesOf(read, v, [...at, k]));
  }
  if (typeof answer === 'string' && /^\s*[{[]/.test(answer)) {
    try {
      return leavesOf(read, JSON.parse(answer), [...at, IN_TEXT]);
    } catch {
      // A text that only starts like JSON.
    }
  }
  return typeof answer === 'string' || typeof answer === 'number' || typeof answer === 'boolean' ? [{ read, at, value: answer }] : [];
}

const leafId = (leaf: Leaf) => `${leaf.read} ${JSON.stringify(leaf.at)}`;

/** The leading letters of a member's words, as a label would name them. */
const stems = (member: string | number) =>
  String(member)
    .split(/[^a-zA-Z]+|(?=[A-Z])/)
    .filter((w) => w.length >= 3)
    .map((w) => w.slice(0, 5).toLowerCase());

/** The label names a member the leaf stands in (a count, a truth value: values too common to trace alone). */
const named = (control: Control, leaf: Leaf) =>
  leaf.at.flatMap(stems).some((stem) => control.name.toLowerCase().includes(stem));
const isNumber = (text: string) => text.trim() !== '' && Number.isFinite(Number(text));

const memberOf = (leaf: Leaf) => String(leaf.at[leaf.at.length - 1]);
/** The record a leaf stands in: a card's entry, a board's schedule, a section of the settings. */
const recordOf = (leaf: Leaf) => `${leaf.read} ${JSON.stringify(leaf.at.slice(0, -1))}`;
/** A record's number: it names the record, no field shows it. */
const isIdentifier = (leaf: Leaf) => /^id$|_id$|Id$/.test(memberOf(leaf)) && /^\d+$/.test(String(leaf.value));

/**
 * The leaves each control shows, by its value. Where a card or form holds
 * several controls, they come from one record (its home): a control of that
 * card is traced there only, and no other card is traced to it. A number or a
 * truth value is no trace of its own: it is traced to a member its label names,
 * a checkbox only in its card's home.
 */
function traceAll(controls: Control[], all: Leaf[]): Array<{ control: Control; leaves: Leaf[] }> {
  const leaves = all.filter((leaf) => !isIdentifier(leaf));
  const byValue = new Map(
    controls.map((c) => [
      c,
      c.kind === 'checkbox'
        ? []
        : leaves.filter((l) => typeof l.value !== 'boolean' && String(l.value) === c.value && (!isNumber(c.value) || named(c, l))),
    ]),
  );
  const counts = new Map<number, Map<string, number>>();
  for (const [control, found] of byValue) {
    const part = counts.get(control.part) ?? new Map<string, number>();
    for (const record of new Set(found.map(recordOf))) part.set(record, (part.get(record) ?? 0) + 1);
    counts.set(control.part, part);
  }
  const homes = new Map<number, Set<string>>();
  const claimed = new Set<string>();
  for (const [part, records] of counts) {
    const most = Math.max(0, ...records.values());
    if (most < 2) continue;
    const home = new Set([...records].filter(([, n]) => n === most).map(([record]) => record));
    homes.set(part, home);
    for (const record of home) claimed.add(record);
  }
  return controls.flatMap((control) => {
    const home = homes.get(control.part);
    const found =
      control.kind === 'checkbox'
        ? leaves.filter((l) => home?.has(recordOf(l)) && String(l.value) === control.value && named(control, l))
        : (byValue.get(control) ?? []).filter((l) => (home ? home.has(recordOf(l)) : !claimed.has(recordOf(l))));
    return found.length > 0 ? [{ control, leaves: found }] : [];
  });
}

/**
 * A newer value for a leaf the control shows, as the control will show it; `step`
 * tells writers apart (each steps its own way, so that no two store alike).
 */
function newer(control: Control, leaf: Leaf, step = 1): string | number | boolean | null {
  const v = leaf.value;
  if (typeof v === 'boolean') return !v;
  if (control.kind === 'select') {
    const others = control.options.filter((o) => o !== '' && o !== String(v));
    if (others.length === 0) return null;
    const other = others[(step - 1) % others.length];
    return typeof v === 'number' ? Number(other) : other;
  }
  // A date: a year later.
  const date = typeof v === 'string' ? /^(\d{4})(-\d\d(-\d\d)?)$/.exec(v) : null;
  if (date) return `${Number(date[1]) + step}${date[2]}`;
  const n = Number(v);
  if (String(v).trim() !== '' && Number.isFinite(n)) {
    const next = control.max !== null && n + step > control.max ? n - step : n + step;
    return typeof v === 'number' ? next : String(next);
  }
  return `${v} ${step + 1}`;
}

/** A newer value no writer stored in the leaf before (`held`): a save of what the page held can never match it. */
function unheard(control: Control, leaf: Leaf, held: ReadonlySet<string>): string | number | boolean | null {
  for (let step = 2; step < 2 + Math.max(8, control.options.length); step++) {
    const value = newer(control, leaf, step);
    if (value === null) return null;
    if (!held.has(String(value))) return value;
  }
  return null;
}

/** `node` with the value at `at` replaced. */
function put(node: unknown, at: readonly (string | number)[], value: unknown): unknown {
  if (at.length === 0) return value;
  const [step, ...rest] = at;
  if (step === IN_TEXT) return JSON.stringify(put(JSON.parse(String(node)), rest, value));
  const copy = (Array.isArray(node) ? [...node] : { ...(node as object) }) as Record<string | number, unknown>;
  copy[step] = put(copy[step], rest, value);
  return copy;
}

const withLeaves = (answer: unknown, changes: ReadonlyMap<string, { at: (string | number)[]; value: unknown }>) =>
  [...changes.values()].reduce((next, { at, value }) => put(next, at, value), answer);

/** The backend's answers the page received, and its requests still open. */
function watch(page: Page) {
  const answers = new Map<string, unknown>();
  const asked: string[] = [];
  const writes: number[] = [];
  const open = new Set<Request>();
  const readOf = (r: Request) => {
    const url = new URL(r.url());
    return url.pathname.startsWith('/api/') && r.method() === 'GET' ? `${url.pathname}${url.search}` : null;
  };
  page.on('request', (r) => {
    open.add(r);
    const read = readOf(r);
    if (read) asked.push(read);
    else if (r.method() !== 'GET' && new URL(r.url()).pathname.startsWith('/api/')) writes.push(asked.length);
  });
  page.on('requestfailed', (r) => open.delete(r));
  page.on('requestfinished', async (r) => {
    open.delete(r);
    const read = readOf(r);
    const response = await r.response();
    if (!read || !response?.ok()) return;
    try {
      answers.set(read, await response.json());
    } catch {
      // Not JSON: nothing to trace.
    }
  });
  return {
    answers,
    /** The reads asked for since `from` (a count of `asked`). */
    since: (from: number) => [...new Set(asked.slice(from))],
    mark: () => asked.length,
    /** The writes the page sent since `from` (a count of `asked`). */
    wrote: (from: number) => writes.filter((at) => at >= from),
    /** Resolves once nothing is open and nothing started for a few frames, and the page's queued work ran. */
    async quiet(): Promise<void> {
      let still = 0;
      let seen = -1;
      while (still < 4) {
        await nextFrames(page);
        await page.evaluate(() => new Promise<void>((resolve) => requestIdleCallback(() => resolve())));
        still = open.size > 0 || asked.length !== seen ? 0 : still + 1;
        seen = asked.length;
      }
    },
  };
}

/** The value at a leaf's place in a read's answer, into texts holding JSON too. */
function valueAt(answer: unknown, at: readonly (string | number)[]): unknown {
  let v = answer;
  for (const step of at) {
    if (step === IN_TEXT) {
      try {
        v = JSON.parse(String(v));
      } catch {
        return undefined;
      }
    } else if (v !== null && typeof v === 'object') v = (v as Record<string | number, unknown>)[step];
    else return undefined;
  }
  return v;
}

type Traced = { control: Control; leaves: Leaf[] };

/**
 * The control to type into among `candidates`: in a dialog when one is open (the
 * page behind it is out of reach), and one whose record holds another traced
 * control's value before one whose read does, before any other: the save of a
 * field then has the most to keep.
 */
function pickTyped(candidates: readonly Traced[], all: readonly Traced[], kinds: readonly Kind[]): Traced | undefined {
  const typable = candidates.filter((t) => kinds.includes(t.control.kind));
  const reachable = typable.some((t) => t.control.dialog) ? typable.filter((t) => t.control.dialog) : typable;
  const rank = (t: Traced) => {
    const mine = new Set(t.leaves.map(leafId));
    const others = all.filter((o) => o !== t).flatMap((o) => o.leaves.filter((l) => !mine.has(leafId(l))));
    if (others.some((l) => t.leaves.some((m) => recordOf(m) === recordOf(l)))) return 0;
    return others.some((l) => t.leaves.some((m) => m.read === l.read)) ? 1 : 2;
  };
  return [...reachable].sort((a, b) => rank(a) - rank(b))[0];
}

/** A value typed into a control: a text with more words, a number moved by three within its range. */
function typedValue(control: Control): string {
  if (!isNumber(control.value)) return `${control.value} typed`;
  const n = Number(control.value);
  return String(control.max !== null && n + 3 > control.max ? n - 3 : n + 3);
}

/** The parts a control or a button stands in: a form, a card, a section, a dialog. */
const PARTS = 'form, section, article, li, .card, [class*="-card"], [role="dialog"]';

/**
 * The button that saves each control, as a key into the buttons it marks: the
 * "Save…" of the smallest part that holds both, else the first "Save…" of the
 * page that stands in no part (a page's own, in its header); none for a control
 * that saves by itself or belongs to no form.
 */
function savesOf(page: Page): Promise<Record<string, string | null>> {
  return page.evaluate(
    ([roots, parts]) => {
      const buttons = Array.from(document.querySelectorAll<HTMLElement>(roots.split(', ').map((r) => `${r} button`).join(', '))).filter(
        (b) => /^Save\b/.test((b.getAttribute('aria-label') ?? b.textContent ?? '').trim()) && b.checkVisibility(),
      );
      buttons.forEach((b, i) => (b.dataset.sweepSave = String(i)));
      const saves: Record<string, string | null> = {};
      for (const field of Array.from(document.querySelectorAll<HTMLElement>('[data-sweep-key]'))) {
        const root = field.closest(roots);
        const holding = buttons.filter((b) => b.closest(parts)?.contains(field));
        // The smallest part: one that holds no other's.
        const own = holding.find((b) => !holding.some((o) => o !== b && b.closest(parts)!.contains(o.closest(parts)!) && o.closest(parts) !== b.closest(parts)));
        const page = buttons.find((b) => !b.closest(parts) && b.closest(roots) === root);
        const found = own ?? page;
        saves[field.dataset.sweepKey ?? ''] = found ? (found.dataset.sweepSave ?? null) : null;
      }
      return saves;
    },
    [FORM_ROOTS, PARTS] as const,
  );
}

/** Goes to `path` inside the app, as a link would: the router moves, the page's cache stays. */
async function goInApp(page: Page, path: string): Promise<void> {
  await page.evaluate((to) => {
    const idx = ((history.state as { idx?: number } | null)?.idx ?? 0) + 1;
    history.pushState({ usr: null, key: Math.random().toString(36).slice(2, 10), idx }, '', to);
    dispatchEvent(new PopStateEvent('popstate', { state: history.state }));
  }, path);
}

const UNSAVED = /^(Unsaved( changes)?|Edited)$/;
const leaveQuestion = (page: Page) => page.getByRole('alertdialog', { name: /^Unsaved/ });

test('every form takes newer stored values into the fields the user left, and keeps what the user typed', async ({
  openApp,
  page: tab,
  standin,
  screenshots,
}) => {
  test.setTimeout(1_200_000);
  // Saves write to a stand-in of the test's own, and another writer stores values straight into it.
  // Moved on a minute before each newer read: every read the page keeps fresh for a while is due again.
  await tab.clock.install();
  const page = await openApp({ path: ELSEWHERE, waitForShell: true });
  await listening(page, 'backend-died');
  const seen = watch(page);
  const problems: string[] = [];
  const forms: string[] = [];

  const visit = async (sweep: Sweep, { openEntry }: { openEntry: boolean }) => {
    if (sweep.step) await page.evaluate(([key, step]) => localStorage.setItem(key, step), [STEP_KEY, String(sweep.step)]);
    // A page is drawn anew only from another one.
    if (new URL(page.url()).pathname === sweep.path) await leave();
    await goInApp(page, sweep.path);
    await expect(page).toHaveURL((url) => `${url.pathname}${url.search}` === sweep.path);
    await seen.quiet();
    // What is folded away (a board's schedule, a section, a details block) is opened.
    const folded = page.getByRole('main').locator('[aria-expanded="false"][aria-controls]');
    for (let i = await folded.count(); i > 0; i--) await folded.first().click();
    await page.getByRole('main').locator('details:not([open]) > summary').evaluateAll((all) => all.forEach((s) => (s as HTMLElement).click()));
    // A list whose entries open in a form (a rule, an answer) opens its first one.
    const edit = page.getByRole('main').getByRole('button', { name: /^Edit\b/ }).filter({ visible: true });
    if (openEntry && (await edit.count()) > 0) await edit.first().click();
    // So does a list whose entries open a form in a dialog (a skill's chip): its first one that holds stored values.
    if (openEntry) await openFormDialog();
    await seen.quiet();
  };
  const openFormDialog = async () => {
    const openers = page.getByRole('main').locator('[aria-haspopup="dialog"]').filter({ visible: true });
    const dialog = page.getByRole('dialog');
    for (let i = 0, n = Math.min(await openers.count(), 4); i < n; i++) {
      await openers.nth(i).click();
      await expect(dialog).toBeVisible();
      const filled = await dialog.evaluate((d) =>
        Array.from(d.querySelectorAll<HTMLInputElement>('input:not([type=checkbox]), textarea, select')).some((f) => f.value.trim() !== ''),
      );
      if (filled) return;
      await page.keyboard.press('Escape');
      await expect(dialog).toBeHidden();
    }
  };
  const later = () => page.clock.fastForward(61_000);
  const leave = async () => {
    await goInApp(page, ELSEWHERE);
    // Leaving after typing asks first; the answer is to leave.
    await expect(page.getByRole('heading', { name: 'Application risk check' }).or(leaveQuestion(page))).toBeVisible();
    if (await leaveQuestion(page).isVisible()) await leaveQuestion(page).getByRole('button', { name: 'Leave' }).click();
    await expect(page).toHaveURL(/tab=risk$/);
    await seen.quiet();
  };
  const byKey = async () => new Map((await controlsOf(page)).map((c) => [c.key, c]));

  /** What a read answers now, straight from the backend. */
  const readStraight = async (reads: readonly string[]) =>
    new Map(
      await Promise.all(
        reads.map(async (read) => [read, await standin.api<unknown>('GET', read).catch(() => undefined)] as const),
      ),
    );
  /** Leaves the backend works out for itself (a count, a default), which no writer stores. */
  const workedOut: string[] = [];

  /**
   * For each form of the page (each Save, and each form that saves by itself): another writer stores a newer
   * value in every traced field but one, straight into the backend, between the page's read and the user's
   * save of that one field. Every value the other writer stored survives the save, and the typed one is stored.
   */
  const secondWriter = async (sweep: Sweep, traced: Traced[], changes: ReadonlyMap<string, { value: unknown }>) => {
    await visit(sweep, { openEntry: true });
    const shown = await byKey();
    const drawn = traced.filter((t) => shown.has(t.control.key));
    const saves = await savesOf(page);
    const reads = [...new Set(drawn.flatMap((t) => t.leaves.map((l) => l.read)))];
    // Every value each leaf held while the page stood on it: the first read, the newer ones, each writer's.
    const held = new Map(drawn.flatMap((t) => t.leaves.map((l) => [leafId(l), new Set([String(l.value)])] as const)));
    for (const [id, { value }] of changes) held.get(id)?.add(String(value));
    for (const form of new Set(drawn.map((t) => saves[t.control.key] ?? null))) {
      const typed = pickTyped(
        drawn.filter((t) => (saves[t.control.key] ?? null) === form),
        drawn,
        ['text', 'textarea', 'number', 'select'],
      );
      if (!typed) continue;
      const mine = new Set(typed.leaves.map(leafId));
      const before = await readStraight(reads);
      const written = new Map<string, { leaf: Leaf; value: unknown }>();
      for (const { control, leaves } of drawn) {
        for (const leaf of leaves) {
          const now = valueAt(before.get(leaf.read), leaf.at);
          if (mine.has(leafId(leaf)) || written.has(leafId(leaf)) || !['string', 'number'].includes(typeof now)) continue;
          const heard = held.get(leafId(leaf)) ?? new Set();
          heard.add(String(now));
          const value = unheard({ ...control, value: String(now) }, { ...leaf, value: now as Leaf['value'] }, heard);
          if (value === null) continue;
          heard.add(String(value));
          const at = leaf.at.map((step) => (step === IN_TEXT ? { json: true } : step));
          const stored = await standin.control('store', { read: leaf.read, at, value }).then(
            () => true,
            () => false,
          );
          if (stored) written.set(leafId(leaf), { leaf, value });
          else if (!workedOut.includes(leafId(leaf))) workedOut.push(leafId(leaf));
        }
      }

      // The user changes the one field and saves it, on the values the page read before the other writer.
      const { control } = typed;
      const value = control.kind === 'select' ? String(newer(control, { ...typed.leaves[0], value: control.value })) : typedValue(control);
      const field = page.locator(`[data-sweep-key=${JSON.stringify(control.key)}]`);
      const typing = seen.mark();
      if (control.kind === 'select') await field.selectOption(value);
      else await field.fill(value);
      if (form !== null) await page.locator(`[data-sweep-save="${form}"]`).click();
      // A form without a Save sends what is typed after a moment.
      else await page.clock.runFor(1_000);
      await seen.quiet();
      if (form === null && seen.wrote(typing).length === 0) continue;

      const after = await readStraight(reads);
      const where = `${sweep.name} ${control.key}, saved with another writer's values stored`;
      for (const { leaf, value: theirs } of written.values()) {
        const got = valueAt(after.get(leaf.read), leaf.at);
        if (String(got) !== String(theirs)) problems.push(`${where}: ${leafId(leaf)} holds ${JSON.stringify(got)}, not ${JSON.stringify(theirs)}`);
      }
      // A save may move its record out of the read (a flagged answer, resolved): the typed value is stored elsewhere.
      const moved = typed.leaves.some((l) => {
        const place = l.at.findLastIndex((step) => typeof step === 'number');
        const length = (answer: unknown) => {
          const list = valueAt(answer, l.at.slice(0, place));
          return Array.isArray(list) ? list.length : 0;
        };
        return place >= 0 && length(after.get(l.read)) < length(before.get(l.read));
      });
      const stored = typed.leaves.some((l) => String(valueAt(after.get(l.read), l.at)) === value);
      if (!stored && !moved) problems.push(`${where}: the typed ${JSON.stringify(value)} was not stored`);
      forms.push(`${sweep.name}: ${control.key} typed over ${[...written.keys()].join(' | ') || 'nothing else'} stored elsewhere`);
    }
    await leave();
  };
  const unsavedShown = () => page.getByRole('main').getByText(UNSAVED).filter({ visible: true }).allTextContents();

  for (const sweep of SWEEPS.filter((s) => !process.env.SWEEP_ONLY || s.name.includes(process.env.SWEEP_ONLY))) {
    await test.step(sweep.name, async () => {
      const from = seen.mark();
      await visit(sweep, { openEntry: true });
      const reads = seen.since(from);
      const leaves = reads.flatMap((read) => leavesOf(read, seen.answers.get(read)));
      const traced = traceAll(await controlsOf(page), leaves);
      if (traced.length === 0) return;
      forms.push(`${sweep.name}: ${traced.map((t) => `${t.control.key} ← ${t.leaves.map(leafId).join(' | ')}`).join('; ')}`);

      // What the store holds now, leaf by leaf: each step stores a newer value in every traced leaf.
      const changes = new Map<string, { read: string; at: (string | number)[]; value: unknown }>();
      const storeNewer = ({ truths }: { truths: boolean }) => {
        for (const { control, leaves: shown } of traced) {
          for (const leaf of shown) {
            if (!truths && typeof leaf.value === 'boolean') continue;
            const now = (changes.get(leafId(leaf))?.value ?? leaf.value) as Leaf['value'];
            const value = newer({ ...control, value: String(now) }, { ...leaf, value: now });
            if (value !== null) changes.set(leafId(leaf), { read: leaf.read, at: leaf.at, value });
          }
        }
      };
      const answerNewer = async (route: Route) => {
        const url = new URL(route.request().url());
        const read = `${url.pathname}${url.search}`;
        const mine = new Map([...changes].filter(([, c]) => c.read === read));
        if (route.request().method() !== 'GET' || mine.size === 0) return route.fallback();
        const response = await route.fetch();
        await route.fulfill({ response, json: withLeaves(await response.json(), mine) });
      };
      const isTraced = (url: URL) => traced.some((t) => t.leaves.some((leaf) => leaf.read === `${url.pathname}${url.search}`));
      await page.route(isTraced, answerNewer);
      const expected = (shown: Leaf[]) => {
        const values = new Set(shown.map((leaf) => String(changes.get(leafId(leaf))?.value ?? leaf.value)));
        return values.size === 1 ? [...values][0] : null;
      };
      /** `typed`: the control typed into, and what it must show (null: the form saved it by itself, the race of that save and the read decides). */
      const check = async (when: string, asked: string[], typed?: { key: string; value: string | null }) => {
        const now = await byKey();
        for (const { control, leaves: shown } of traced) {
          const want = typed?.key === control.key ? typed.value : expected(shown);
          // A read not asked again brought nothing newer.
          if (want === null || (typed?.key !== control.key && !shown.some((leaf) => asked.includes(leaf.read)))) continue;
          const got = now.get(control.key)?.value;
          // A control no longer drawn (an end date of a current job, an entry's form closed) has nothing to show.
          if (got === undefined && typed?.key !== control.key) continue;
          if (got !== want) problems.push(`${sweep.name} ${when}: ${control.key} shows ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
        }
      };

      try {
        // Typed into one control, then the store changes every traced value (that one's too) and the page reads
        // again, as after a backend restart: the typed value stays and the others follow.
        const typedInto = pickTyped(traced, traced, ['text', 'textarea', 'number']);
        if (typedInto) {
          const control = typedInto.control;
          // A number is typed as another number: a field that brings what it holds into range keeps it.
          const value = typedValue(control);
          const field = page.locator(`[data-sweep-key=${JSON.stringify(control.key)}]`);
          if ((await field.count()) === 0) throw new Error(`${sweep.name}: ${control.key} is gone before it could be typed into`);
          const typing = seen.mark();
          await field.fill(value);
          // Truth values stay: a switched one may put the typed control away (an answer made inactive is hidden).
          storeNewer({ truths: false });
          await later();
          const again = seen.mark();
          await emitShellEvent(page, 'backend-died', 'Backend exited with code 137');
          await page.locator('.fatal-actions').getByRole('button', { name: 'Dismiss' }).click();
          await seen.quiet();
          // A form that saves what is typed by itself holds nothing unsaved: its save and the newer read race.
          const savedItself = seen.wrote(typing).length > 0;
          await check('after typing and a newer read', seen.since(again), { key: control.key, value: savedItself ? null : value });
        }

        // Left for another page while the store changes again; back on it, nothing is typed.
        await leave();
        storeNewer({ truths: true });
        await later();
        const back = seen.mark();
        await visit(sweep, { openEntry: false });
        await check('after a newer read', seen.since(back));
        const marks = await unsavedShown();
        if (marks.length) problems.push(`${sweep.name} after a newer read: says ${JSON.stringify(marks)} with nothing typed`);
        // Pictured from the top, where the page says whether anything is unsaved.
        await page.getByRole('main').evaluate((main) => {
          for (let el: Element | null = main; el; el = el.parentElement) el.scrollTop = 0;
          window.scrollTo(0, 0);
        });
        await screenshots(`form-after-newer-read-${sweep.name.replace(/[^a-z0-9]+/gi, '-').replace(/^-|-$/g, '').toLowerCase()}`);
      } finally {
        await page.unroute(isTraced, answerNewer);
        await leave();
      }

      await secondWriter(sweep, traced, changes);
    });
  }
  const notStored = workedOut.map((leaf) => `worked out by the backend, stored by no writer: ${leaf}`);
  await test.info().attach('traces', { body: [...forms, ...notStored].join('\n'), contentType: 'text/plain' });
  expect(forms.length, 'routes with a form').toBeGreaterThan(0);
  expect(problems, 'forms that do not follow their reads').toEqual([]);
});
