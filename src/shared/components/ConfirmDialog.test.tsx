import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { ConfirmDialog } from './ConfirmDialog';
import { confirmService, useConfirmStore } from '../confirm/store';

afterEach(() => useConfirmStore.setState({ request: null }));

function ask(request: Parameters<typeof confirmService.show>[0]) {
  let answer: Promise<boolean> = Promise.resolve(false);
  act(() => {
    answer = confirmService.show(request);
  });
  return answer;
}

describe('confirmation dialog', () => {
  it.each([
    ['the confirm button', (labels: { confirm: string }) => screen.getByRole('button', { name: labels.confirm }), true],
    ['the cancel button', () => screen.getByRole('button', { name: 'Cancel' }), false],
    ['the dimmed background', () => document.querySelector<HTMLElement>('.confirm-backdrop')!, false],
  ])('resolves from %s and closes', async (_label, target, expected) => {
    const user = userEvent.setup();
    render(<ConfirmDialog />);
    const answer = ask({ title: 'Delete backup?', message: 'This cannot be undone.\nThe file is removed.', confirmLabel: 'Delete', isDangerous: true });
    expect(screen.getByRole('alertdialog', { name: 'Delete backup?' })).toHaveTextContent('The file is removed.');
    await user.click(target({ confirm: 'Delete' }));
    await expect(answer).resolves.toBe(expected);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('keeps Tab inside, cancels on Escape and gives focus back to the button that asked', async () => {
    const user = userEvent.setup();
    let answer: Promise<boolean> = Promise.resolve(true);
    render(
      <>
        <button type="button" onClick={() => (answer = confirmService.show({ title: 'Delete backup?', message: '', confirmLabel: 'Delete' }))}>
          Delete backup
        </button>
        <ConfirmDialog />
      </>,
    );
    const opener = screen.getByRole('button', { name: 'Delete backup' });
    await user.click(opener);
    const cancel = screen.getByRole('button', { name: 'Cancel' });
    expect(cancel).toHaveFocus();
    await user.tab();
    expect(screen.getByRole('button', { name: 'Delete' })).toHaveFocus();
    await user.tab();
    expect(cancel).toHaveFocus();
    await user.tab({ shift: true });
    expect(screen.getByRole('button', { name: 'Delete' })).toHaveFocus();
    await user.keyboard('{Escape}');
    await expect(answer).resolves.toBe(false);
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(opener).toHaveFocus();
  });

  it('uses the default labels and the danger style only when asked', () => {
    render(<ConfirmDialog />);
    void ask({ title: 'Reset?', message: 'Sure?' });
    expect(screen.getByRole('button', { name: 'Confirm' })).not.toHaveClass('confirm__button--danger');
    void ask({ title: 'Purge?', message: 'Sure?', isDangerous: true });
    expect(screen.getByRole('button', { name: 'Confirm' })).toHaveClass('confirm__button--danger');
  });

  it('cancels a request still open when a new one comes', async () => {
    render(<ConfirmDialog />);
    const first = ask({ title: 'First', message: '' });
    ask({ title: 'Second', message: '' });
    await expect(first).resolves.toBe(false);
    expect(screen.getByRole('alertdialog', { name: 'Second' })).toBeInTheDocument();
  });
});
