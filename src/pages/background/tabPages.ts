// Each tab's page is a chunk of its own, loaded on the tab's first visit.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { BackgroundTab } from '../../shared/domain/profile';

type Loader = () => Promise<{ default: ComponentType }>;

/** The tabs whose pages live here; the Answers tab's page is the saved answers library, given to the frame. */
export type OwnTab = Exclude<BackgroundTab, 'answers'>;

const cards = (name: 'ExperiencePage' | 'EducationPage' | 'CertificationsPage' | 'ProjectsPage'): Loader => () =>
  import('./cards/pages').then((m) => ({ default: m[name] }));

export const TAB_LOADERS: Readonly<Record<OwnTab, Loader>> = {
  profile: () => import('./profile/ProfileTab'),
  resume: () => import('./resume/ResumeTab'),
  experience: cards('ExperiencePage'),
  skills: () => import('./skills/SkillsTab'),
  education: cards('EducationPage'),
  certifications: cards('CertificationsPage'),
  projects: cards('ProjectsPage'),
  preferences: () => import('./preferences/PreferencesTab'),
};

export const TAB_PAGES = Object.fromEntries(
  Object.entries(TAB_LOADERS).map(([tab, load]) => [tab, lazy(load)]),
) as Record<OwnTab, LazyExoticComponent<ComponentType>>;
