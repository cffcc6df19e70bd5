import { create } from 'zustand';
import { readStorage, removeStorage, writeStorage } from './storage';

export const TOUR_COMPLETED_KEY = 'corvane.tutorial.completed.v1';
export const TOUR_DISMISSED_KEY = 'corvane.tutorial.dismissed.v1';
export const TOUR_STEP_COUNT = 6;

interface TourState {
  isActive: boolean;
  currentStepIndex: number;
  start: () => void;
  advance: () => void;
  back: () => void;
  skip: () => void;
  dismiss: () => void;
  complete: () => void;
  pause: () => void;
  reset: () => void;
}

const ended = { isActive: false, currentStepIndex: -1 };

export const useTourStore = create<TourState>((set, get) => ({
  ...ended,
  start: () => set({ isActive: true, currentStepIndex: 0 }),
  advance: () => {
    const { isActive, currentStepIndex } = get();
    if (!isActive) return;
    if (currentStepIndex >= TOUR_STEP_COUNT - 1) get().complete();
    else set({ currentStepIndex: currentStepIndex + 1 });
  },
  back: () => set((s) => ({ currentStepIndex: Math.max(0, s.currentStepIndex - 1) })),
  skip: () => {
    writeStorage(TOUR_DISMISSED_KEY, 'true');
    set(ended);
  },
  dismiss: () => get().skip(),
  complete: () => {
    writeStorage(TOUR_COMPLETED_KEY, 'true');
    set(ended);
  },
  pause: () => set(ended),
  reset: () => {
    removeStorage(TOUR_COMPLETED_KEY);
    removeStorage(TOUR_DISMISSED_KEY);
    set(ended);
  },
}));

export function tourFinishedBefore(): boolean {
  return readStorage(TOUR_COMPLETED_KEY) === 'true' || readStorage(TOUR_DISMISSED_KEY) === 'true';
}
