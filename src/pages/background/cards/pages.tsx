// The four card-list tabs.
import { CardListPage } from './CardListPage';
import { CERTIFICATIONS, EDUCATION, PROJECTS, WORK } from './lists';
import { NoPriorExperience } from './NoPriorExperience';

export const ExperiencePage = () => <CardListPage config={WORK} emptyExtra={<NoPriorExperience />} />;
export const EducationPage = () => <CardListPage config={EDUCATION} />;
export const CertificationsPage = () => <CardListPage config={CERTIFICATIONS} />;
export const ProjectsPage = () => <CardListPage config={PROJECTS} />;
