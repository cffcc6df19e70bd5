import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router-dom';
import { describe, expect, it } from 'vitest';
import { TabFrame } from './TabFrame';

const TABS = [
  { id: 'notes', label: 'Notes' },
  { id: 'links', label: 'Links' },
] as const;

/** A frame at /page whose panels each hold a text field. */
function open(address: string, keepOpened: boolean) {
  const router = createMemoryRouter(
    [
      { path: '/elsewhere', element: <p>Elsewhere</p> },
      {
        path: '/page',
        element: (
          <TabFrame
            tabs={TABS}
            path="/page"
            keepOpened={keepOpened}
            panel={(tab) => <input aria-label={`${tab} field`} />}
            label="Things"
            idPrefix="things"
            className="tabs"
            tabClassName="tab"
          />
        ),
      },
    ],
    { initialEntries: ['/elsewhere', address], initialIndex: 1 },
  );
  render(<RouterProvider router={router} />);
  const at = () => `${router.state.location.pathname}${router.state.location.search}${router.state.location.hash}`;
  return { router, at };
}

const selected = () => screen.getByRole('tab', { selected: true }).textContent;

describe('the tab frame', () => {
  it.each([
    ['/page', 'Notes', '/page'],
    ['/page?tab=links', 'Links', '/page?tab=links'],
    ['/page?tab=notes', 'Notes', '/page?tab=notes'],
    ['/page?tab=nope', 'Notes', '/page'],
    ['/page?tab=Links#end', 'Notes', '/page#end'],
  ])('%s shows %s and stands at %s', async (address, tab, final) => {
    const { router, at } = open(address, false);
    expect(selected()).toBe(tab);
    await expect.poll(at).toBe(final);
    // Rewriting replaced the entry: back leaves the page.
    router.navigate(-1);
    await expect.poll(at).toBe('/elsewhere');
  });

  it('choosing a tab replaces the address, and the frame follows an address changed from outside', async () => {
    const { router, at } = open('/page', false);
    await userEvent.click(screen.getByRole('tab', { name: 'Links' }));
    expect(at()).toBe('/page?tab=links');
    expect(screen.getByRole('tabpanel', { name: 'Links' })).toContainElement(screen.getByLabelText('links field'));
    await userEvent.keyboard('{ArrowLeft}');
    expect(at()).toBe('/page');
    await router.navigate('/page?tab=links', { replace: true });
    await expect.poll(selected).toBe('Links');
    router.navigate(-1);
    await expect.poll(at).toBe('/elsewhere');
  });

  it.each([
    [true, 'kept', 'draft'],
    [false, 'started afresh', ''],
  ])('with keepOpened %s, an opened panel is %s after a switch', async (keepOpened, _what, value) => {
    open('/page', keepOpened);
    await userEvent.type(screen.getByLabelText('notes field'), 'draft');
    await userEvent.click(screen.getByRole('tab', { name: 'Links' }));
    expect(screen.queryByRole('textbox', { name: 'notes field' })).toBeNull(); // hidden or gone
    await userEvent.click(screen.getByRole('tab', { name: 'Notes' }));
    expect(screen.getByLabelText('notes field')).toHaveValue(value);
    expect(screen.getAllByRole('tabpanel')).toHaveLength(1);
  });
});
