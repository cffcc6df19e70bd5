import { render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { describe, expect, it } from 'vitest';
import { Sidebar } from './Sidebar';

describe('sidebar', () => {
  // "/qa/library" lies under "Your background" and, through "/qa", under "Assistant".
  it.each([
    ['/qa/library', 'Your background'],
    ['/settings/ai-voice', 'Generators'],
    ['/platforms', 'Dashboard'],
  ])('on %s one item looks current and it is the one announced: %s', (path, label) => {
    render(
      <MemoryRouter initialEntries={[path]}>
        <Sidebar />
      </MemoryRouter>,
    );
    const nav = screen.getByRole('navigation', { name: 'Main' });
    const looking = Array.from(nav.querySelectorAll('.sidebar-link.active')).map((el) => el.textContent);
    expect(looking).toEqual([label]);
    expect(within(nav).getByRole('link', { current: 'page' })).toHaveTextContent(label);
  });
});
