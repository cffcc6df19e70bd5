import { create } from 'zustand';
import { readStorage, writeStorage } from './storage';

export type Theme = 'light' | 'dark';

export const THEME_KEY = 'theme-preference';

function currentAttribute(): Theme {
  return document.documentElement.getAttribute('data-theme') === 'dark' ? 'dark' : 'light';
}

export function applyTheme(theme: Theme): void {
  document.documentElement.setAttribute('data-theme', theme);
  writeStorage(THEME_KEY, theme);
}

/** The layout's mount rule: "dark" stays dark; anything else becomes light, stored when nothing was. */
export function initTheme(): Theme {
  const stored = readStorage(THEME_KEY);
  const theme: Theme = stored === 'dark' ? 'dark' : 'light';
  document.documentElement.setAttribute('data-theme', theme);
  if (stored === null) writeStorage(THEME_KEY, 'light');
  return theme;
}

export function toggleTheme(): Theme {
  const next: Theme = currentAttribute() === 'dark' ? 'light' : 'dark';
  applyTheme(next);
  return next;
}

interface ThemeState {
  theme: Theme;
}

/** Mirrors the document's `data-theme`, whoever changes it. */
export const useThemeStore = create<ThemeState>(() => ({ theme: currentAttribute() }));

let observer: MutationObserver | null = null;

export function watchThemeAttribute(): void {
  if (observer || typeof MutationObserver === 'undefined') return;
  observer = new MutationObserver(() => {
    const theme = currentAttribute();
    if (useThemeStore.getState().theme !== theme) useThemeStore.setState({ theme });
  });
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme'] });
  useThemeStore.setState({ theme: currentAttribute() });
}
