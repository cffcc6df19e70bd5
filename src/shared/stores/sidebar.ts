import { create } from 'zustand';
import { createJSONStorage, persist } from 'zustand/middleware';
import { readStorage, writeStorage } from './storage';

interface SidebarState {
  isCollapsed: boolean;
  toggleCollapsed: () => void;
  setCollapsed: (isCollapsed: boolean) => void;
}

const safeStorage = createJSONStorage(() => ({
  getItem: readStorage,
  setItem: (key: string, value: string) => void writeStorage(key, value),
  removeItem: () => undefined,
}));

// Stored as {"state":{"isCollapsed":…},"version":0} under "sidebar-storage".
export const useSidebarStore = create<SidebarState>()(
  persist(
    (set) => ({
      isCollapsed: false,
      toggleCollapsed: () => set((s) => ({ isCollapsed: !s.isCollapsed })),
      setCollapsed: (isCollapsed) => set({ isCollapsed }),
    }),
    {
      name: 'sidebar-storage',
      version: 0,
      storage: safeStorage,
      partialize: (s) => ({ isCollapsed: s.isCollapsed }),
    },
  ),
);

const SECTION_PREFIX = 'sidebar.expanded.';

/** A section with no stored value is open. */
export function readSectionOpen(title: string): boolean {
  return readStorage(SECTION_PREFIX + title) !== 'false';
}

export function writeSectionOpen(title: string, open: boolean): void {
  writeStorage(SECTION_PREFIX + title, open ? 'true' : 'false');
}
