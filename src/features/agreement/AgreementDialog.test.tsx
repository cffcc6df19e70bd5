import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { vi } from 'vitest';

const invoke = vi.fn();
vi.mock('../../shared/desktop/core', () => ({ invoke: (...a: unknown[]) => invoke(...a) }));

import { AgreementDialog, isScrolledToEnd } from './AgreementDialog';
import { AGREEMENT_VERSION } from './agreementText';

describe('agreement dialog', () => {
  it.each([
    [30, false],
    [25, false],
    [24, true],
    [20, true],
    [0, true],
  ])('%i px short of the end counts as read: %s', (short, read) => {
    expect(isScrolledToEnd({ scrollHeight: 3000, clientHeight: 500, scrollTop: 2500 - short })).toBe(read);
  });

  it('review mode is read-only with a Close button', () => {
    const onClose = vi.fn();
    render(<AgreementDialog mode="review" onClose={onClose} />);
    expect(screen.getByRole('heading', { name: 'End User License Agreement' })).toBeInTheDocument();
    expect(screen.getByText(`Read-only. You accepted version ${AGREEMENT_VERSION}.`)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'I accept' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalled();
  });

  it.each([
    ['the gate ignores Escape', 'accept', false],
    ['the read-only copy closes on Escape', 'review', true],
  ] as const)('keeps Tab inside the dialog; %s', async (_label, mode, escapeCloses) => {
    const user = userEvent.setup();
    const onClose = vi.fn();
    render(
      <>
        <button type="button">Behind</button>
        {mode === 'accept' ? <AgreementDialog mode="accept" onAccepted={() => undefined} /> : <AgreementDialog mode="review" onClose={onClose} />}
      </>,
    );
    const dialog = screen.getByRole('dialog');
    expect(screen.getByTestId('agreement-body')).toHaveFocus();
    for (const shift of [false, true]) {
      for (let i = 0; i < 6; i++) {
        await user.tab({ shift });
        expect(dialog).toContainElement(document.activeElement as HTMLElement);
      }
    }
    await user.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledTimes(escapeCloses ? 1 : 0);
    expect(screen.getByRole('dialog')).toBeInTheDocument();
  });

  it('declining without a shell closes the window', async () => {
    invoke.mockRejectedValue(new Error('not in the desktop app'));
    const close = vi.spyOn(window, 'close').mockImplementation(() => undefined);
    render(<AgreementDialog mode="accept" onAccepted={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'Decline & quit' }));
    await vi.waitFor(() => expect(close).toHaveBeenCalled());
    expect(invoke).toHaveBeenCalledWith('exit_app');
  });
});
