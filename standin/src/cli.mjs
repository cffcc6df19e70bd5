// Command line of the stand-in: --port N --host H [--data-dir D] [--test-control]
import { existsSync } from 'node:fs';
import { baseDataDir, newApiKey, writeApiKey } from './dataDir.mjs';
import { startStandin } from './server.mjs';

export function parseArgs(argv) {
  const opts = { port: 8080, host: '127.0.0.1', dataDir: undefined, testControl: false };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const value = () => {
      const v = argv[++i];
      if (v === undefined) throw new Error(`${a} needs a value`);
      return v;
    };
    if (a === '--port') {
      const v = value();
      const n = Number(v);
      if (!/^\d+$/.test(v) || n > 65535) throw new Error(`invalid port: ${v}`);
      opts.port = n;
    } else if (a === '--host') opts.host = value();
    else if (a === '--data-dir') opts.dataDir = value();
    else if (a === '--test-control') opts.testControl = true;
    else throw new Error(`unknown argument: ${a}`);
  }
  if (process.env.CORVANE_STANDIN_TEST_CONTROL === '1') opts.testControl = true;
  return opts;
}

export async function runCli(argv) {
  let opts;
  try {
    opts = parseArgs(argv);
  } catch (err) {
    console.error(`[standin] ${err.message}`);
    console.error('usage: corvane-sidecar --port N --host 127.0.0.1 [--data-dir DIR] [--test-control]');
    process.exit(2);
  }

  const dir = opts.dataDir ?? baseDataDir();
  if (dir === null || dir === undefined) {
    console.error('[standin] no data directory: set CORVANE_DATA_DIR or pass --data-dir');
    process.exit(1);
  }
  const apiKey = newApiKey();
  writeApiKey(dir, apiKey);

  let standin;
  const stop = async (why) => {
    console.log(`[standin] stopping (${why})`);
    const timer = setTimeout(() => process.exit(0), 2000);
    timer.unref();
    await standin?.close();
    process.exit(0);
  };
  process.on('SIGTERM', () => void stop('SIGTERM'));
  process.on('SIGINT', () => void stop('SIGINT'));

  // Tests of a backend slow to become ready: it listens only once this file exists.
  const listenWhen = process.env.CORVANE_STANDIN_LISTEN_WHEN;
  if (listenWhen) {
    console.log(`[standin] waiting for ${listenWhen} before listening`);
    while (!existsSync(listenWhen)) await new Promise((resolve) => setTimeout(resolve, 50));
  }

  try {
    standin = await startStandin({ host: opts.host, port: opts.port, apiKey, dataDir: dir, testControl: opts.testControl, onShutdown: stop });
  } catch (err) {
    console.error(`[standin] cannot listen on ${opts.host}:${opts.port}: ${err.message}`);
    process.exit(1);
  }
  if (opts.testControl) console.log('[standin] test control surface is on');
  console.log(`listening on ${opts.host}:${standin.port}`);
}
