// The quick start and the walkthrough are one module, loaded on the first visit of either.
import type { ComponentType } from 'react';

type Loader = () => Promise<{ default: ComponentType }>;

const page = (name: 'QuickStartPage' | 'SetupPage'): Loader => () => import('./SetupPages').then((m) => ({ default: m[name] }));

export const loadQuickStart = page('QuickStartPage');
export const loadSetup = page('SetupPage');
