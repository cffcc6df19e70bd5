import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useRef, useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { Modal, type ModalProps } from './Modal';

type Options = Partial<Pick<ModalProps, 'closeOnEscape' | 'closeOnBackdrop'>> & {
  onClose?: () => void;
  focusName?: boolean;
  empty?: boolean;
};

/** A page with a button that opens a small form in a modal. */
function Page({ onClose, focusName, empty, ...options }: Options) {
  const [open, setOpen] = useState(false);
  const nameRef = useRef<HTMLInputElement>(null);
  return (
    <>
      <button type="button">Before</button>
      <button type="button" onClick={() => setOpen(true)}>
        Edit rule
      </button>
      <Modal
        open={open}
        onClose={() => {
          onClose?.();
          setOpen(false);
        }}
        labelledBy="rule-title"
        initialFocus={focusName ? nameRef : undefined}
        backdropClassName="test-backdrop"
        {...options}
      >
        <h2 id="rule-title">Edit rule</h2>
        {!empty && (
          <>
            <button type="button">Help</button>
            <p data-testid="text">Plain text</p>
            <input aria-label="Name" ref={nameRef} />
            <button type="button" disabled>
              Apply
            </button>
            <button type="button" tabIndex={-1}>
              Hidden from Tab
            </button>
            <button type="button" onClick={() => setOpen(false)}>
              Save
            </button>
          </>
        )}
      </Modal>
      <button type="button">After</button>
    </>
  );
}

async function openPage(options: Options = {}) {
  const user = userEvent.setup();
  render(<Page {...options} />);
  await user.click(screen.getByRole('button', { name: 'Edit rule' }));
  return user;
}

const focused = () => (document.activeElement as HTMLElement | null)?.getAttribute('aria-label') ?? document.activeElement?.textContent;

describe('modal focus', () => {
  it.each([
    ['the first focusable element', {}, 'Help'],
    ['the element asked for', { focusName: true }, 'Name'],
    ['the panel when nothing inside takes focus', { empty: true }, 'Edit rule'],
  ])('gives focus on opening to %s', async (_label, options, expected) => {
    await openPage(options);
    expect(screen.getByRole('dialog', { name: 'Edit rule' })).toBeInTheDocument();
    expect(focused()).toBe(expected);
  });

  it.each<[string, () => HTMLElement, string, string]>([
    ['wraps from the last element to the first', () => screen.getByRole('button', { name: 'Save' }), '{Tab}', 'Help'],
    ['wraps from the first element to the last', () => screen.getByRole('button', { name: 'Help' }), '{Shift>}{Tab}{/Shift}', 'Save'],
    ['skips disabled and untabbable elements', () => screen.getByLabelText('Name'), '{Tab}', 'Save'],
    ['goes on from an untabbable element inside', () => screen.getByRole('button', { name: 'Hidden from Tab' }), '{Shift>}{Tab}{/Shift}', 'Name'],
    ['goes on from the panel itself', () => screen.getByRole('dialog'), '{Tab}', 'Help'],
    ['comes back in from outside', () => screen.getByRole('button', { name: 'After' }), '{Tab}', 'Help'],
  ])('keeps Tab inside: %s', async (_label, start, keys, expected) => {
    const user = await openPage();
    act(() => start().focus());
    await user.keyboard(keys);
    expect(focused()).toBe(expected);
  });

  it('walks a full round of Tab without leaving the panel', async () => {
    const user = await openPage();
    const seen: unknown[] = [];
    for (let i = 0; i < 4; i++) {
      await user.tab();
      seen.push(focused());
    }
    expect(seen).toEqual(['Name', 'Save', 'Help', 'Name']);
  });

  it.each([
    ['Escape', async (user: ReturnType<typeof userEvent.setup>) => user.keyboard('{Escape}')],
    ['a button inside', async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole('button', { name: 'Save' }))],
    ['a backdrop click', async (user: ReturnType<typeof userEvent.setup>) => user.click(document.querySelector('.test-backdrop')!)],
  ])('returns focus to the opener when closed by %s', async (_label, close) => {
    const user = await openPage({ closeOnBackdrop: true });
    await close(user);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(focused()).toBe('Edit rule');
  });

  it('gives focus to the main content when no one opened it (the application did) or its opener is gone', async () => {
    function OpenedByItself() {
      const [open, setOpen] = useState(true);
      return (
        <>
          <main tabIndex={-1} aria-label="Dashboard">
            <button type="button">Start all</button>
          </main>
          <Modal open={open} onClose={() => setOpen(false)} labelledBy="tour-title">
            <h2 id="tour-title">The lay of the land.</h2>
            <button type="button">Continue</button>
          </Modal>
        </>
      );
    }
    const user = userEvent.setup();
    render(<OpenedByItself />);
    expect(focused()).toBe('Continue');
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(focused()).toBe('Dashboard');
  });
});

describe('modal dismissal', () => {
  it.each([
    ['Escape closes by default', {}, '{Escape}', true],
    ['Escape can be refused', { closeOnEscape: false }, '{Escape}', false],
    ['a backdrop click does not close by default', {}, 'backdrop', false],
    ['a backdrop click closes when allowed', { closeOnBackdrop: true }, 'backdrop', true],
    ['a click inside never closes', { closeOnBackdrop: true }, 'inside', false],
  ])('%s', async (_label, options, action, closes) => {
    const onClose = vi.fn();
    const user = await openPage({ ...options, onClose });
    if (action === 'backdrop') await user.click(document.querySelector('.test-backdrop')!);
    else if (action === 'inside') await user.click(screen.getByTestId('text'));
    else await user.keyboard(action);
    expect(onClose).toHaveBeenCalledTimes(closes ? 1 : 0);
    expect(screen.queryByRole('dialog') === null).toBe(closes);
  });

  it('under an inert screen, leaves Tab and Escape to the screen over it', async () => {
    const onClose = vi.fn();
    const user = userEvent.setup();
    render(
      <>
        <div data-testid="under">
          <Page onClose={onClose} />
        </div>
        <button type="button">Dismiss</button>
      </>,
    );
    await user.click(screen.getByRole('button', { name: 'Edit rule' }));
    screen.getByTestId('under').setAttribute('inert', '');
    const over = screen.getByRole('button', { name: 'Dismiss' });
    over.focus();
    const unhandled = ['Tab', 'Escape'].map((key) => fireEvent.keyDown(over, { key }));
    expect(unhandled).toEqual([true, true]);
    expect(document.activeElement).toBe(over);
    expect(onClose).not.toHaveBeenCalled();
  });

  it('lets the topmost of two modals own the keyboard and gives focus back step by step', async () => {
    function Nested() {
      const [outer, setOuter] = useState(false);
      const [inner, setInner] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setOuter(true)}>
            Open drawer
          </button>
          <Modal open={outer} onClose={() => setOuter(false)} labelledBy="drawer">
            <h2 id="drawer">Drawer</h2>
            <button type="button" onClick={() => setInner(true)}>
              Delete
            </button>
            <button type="button">Other</button>
            <Modal open={inner} onClose={() => setInner(false)} labelledBy="ask" role="alertdialog">
              <h2 id="ask">Sure?</h2>
              <button type="button">Cancel</button>
              <button type="button">Delete for good</button>
            </Modal>
          </Modal>
        </>
      );
    }
    const user = userEvent.setup();
    render(<Nested />);
    await user.click(screen.getByRole('button', { name: 'Open drawer' }));
    await user.click(screen.getByRole('button', { name: 'Delete' }));
    expect(focused()).toBe('Cancel');
    await user.tab();
    await user.tab();
    expect(focused()).toBe('Cancel');
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(screen.getByRole('dialog', { name: 'Drawer' })).toBeInTheDocument();
    expect(focused()).toBe('Delete');
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(focused()).toBe('Open drawer');
  });
});
