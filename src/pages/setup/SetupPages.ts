// The quick-start checklist and the setup walkthrough, loaded together (see ./loaders.ts).
export { QuickStartPage } from './QuickStartPage';
export { SetupPage } from './SetupPage';
