// Bundles the class's two scripts with the NATS client (npm @nats-io/nats-core and
// @nats-io/jetstream, pinned in web/test/package-lock.json) for the class's folder (class/ beside
// the site): class.js, the pupil's side, which site.js loads only when the page's address names a
// class, and teacher.js.
// Usage: node web/class/build.mjs OUT_DIR   (run from anywhere; esbuild from web/test)
import { build } from '../test/node_modules/esbuild/lib/main.js';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';

const here = dirname(fileURLToPath(import.meta.url));
const out = process.argv[2];
const common = {
  bundle: true, minify: true, format: 'iife', target: ['es2020', 'safari15'], legalComments: 'eof',
  nodePaths: [join(here, '../test/node_modules')], logLevel: 'warning',
};
await build({ ...common, entryPoints: [join(here, 'pupil.js')], outfile: join(out, 'class.js') });
await build({ ...common, entryPoints: [join(here, 'teacher.js')], outfile: join(out, 'teacher.js') });
