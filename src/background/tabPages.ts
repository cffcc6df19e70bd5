// Each tab's page is a chunk of its own, loaded on the tab's first visit.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { BackgroundTab } from '../domain/profile';

type Loader = () => Promise<{ default: ComponentType }>;

const cards = (name: 'ExperiencePage' | 'EducationPage' | 'CertificationsPage' | 'ProjectsPage'): Loader => () =>
  import('./cards/pages').then((m) => ({ default: m[name] }));

export const TAB_LOADERS: Readonly<Record<BackgroundTab, Loader>> = {
  profile: () => import('./profile/ProfileTab'),
  resume: () => import('./resume/ResumeTab'),
  experience: cards('ExperiencePage'),
  skills: () => import('./skills/SkillsTab'),
  education: cards('EducationPage'),
  certifications: cards('CertificationsPage'),
  projects: cards('ProjectsPage'),
  preferences: () => import('./preferences/PreferencesTab'),
  // The saved answers library takes this slot when it is built.
  answers: () => import('./AnswersSlot'),
};

export const TAB_PAGES = Object.fromEntries(
  Object.entries(TAB_LOADERS).map(([tab, load]) => [tab, lazy(load)]),
) as Record<BackgroundTab, LazyExoticComponent<ComponentType>>;
