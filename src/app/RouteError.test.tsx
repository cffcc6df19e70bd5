import { render, screen } from '@testing-library/react';
import { createMemoryRouter, Outlet, RouterProvider } from 'react-router-dom';
import { vi } from 'vitest';
import { RouteError } from './RouteError';

function Boom(): never {
  throw new Error('profile.sections is undefined');
}

it('a page that throws shows the route error screen inside the layout', () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  const router = createMemoryRouter(
    [
      {
        path: '/',
        element: (
          <div data-testid="layout">
            <Outlet />
          </div>
        ),
        children: [{ errorElement: <RouteError />, children: [{ path: 'profile', element: <Boom /> }] }],
      },
    ],
    { initialEntries: ['/profile'] },
  );
  render(<RouterProvider router={router} />);
  const layout = screen.getByTestId('layout');
  expect(layout).toHaveTextContent('Something broke.');
  expect(layout).toHaveTextContent(
    'The page hit an error before it could render. The details below may help — or just head back to the Dashboard and try again.',
  );
  expect(screen.getByRole('button', { name: 'Back to Dashboard' })).toBeInTheDocument();
  expect(screen.getByRole('button', { name: 'Reload' })).toBeInTheDocument();
  expect(screen.getByText('Error details')).toBeInTheDocument();
  expect(layout.querySelector('details pre')?.textContent).toContain('profile.sections is undefined');
});
