// The entry module: small, so that the page's load completes and the splash
// of index.html is drawn before the interface's code is read and run.
import { startAfterFirstPaint } from './app/boot';

startAfterFirstPaint(() =>
  import('./app/start').catch((error: unknown) => console.error('the interface could not be loaded', error)),
);
