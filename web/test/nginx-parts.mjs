// The school's web server in front of the class, for tests and the class benchmark: Debian's
// nginx on a loopback port of its own, run as this user with its configuration, pid, logs and
// temporary files in a folder it is given, serving deploy/nginx-gaikaku-class.conf (the file the
// README gives the school) with only its addresses changed to the test's; and a TLS certificate
// for 127.0.0.1 and localhost made by openssl, with its SPKI pin for Chromium.
import { execFileSync, spawn } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { userInfo } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { freePort } from './drivers/ports.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const siteConfig = join(repo, 'deploy/nginx-gaikaku-class.conf');

// A self-signed certificate (P-256, two days) in `dir`: { cert, key, spki }, spki being the
// base64 SHA-256 of its public key, as --ignore-certificate-errors-spki-list takes it.
export function makeCertificate(dir) {
  const cert = join(dir, 'cert.pem'), key = join(dir, 'key.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', key, '-out', cert, '-days', '2', '-subj', '/CN=127.0.0.1',
    '-addext', 'subjectAltName=IP:127.0.0.1,DNS:localhost'], { stdio: ['ignore', 'ignore', 'pipe'] });
  const spki = new X509Certificate(readFileSync(cert)).publicKey.export({ type: 'spki', format: 'der' });
  return { cert, key, spki: createHash('sha256').update(spki).digest('base64') };
}

// The deploy file with the test's addresses: each line the school changes, or that names a
// port, replaced; each must be there exactly once, so that the file cannot drift from the test.
export function testSiteConfig({ port, webPort, wsPort, cert, key }) {
  const replacements = [
    [/^ {4}listen 443 ssl http2;$/m, `    listen 127.0.0.1:${port} ssl http2;`],
    [/^ {4}listen \[::\]:443 ssl http2;\n/m, ''],
    [/^( {4}ssl_certificate +)\/etc\/ssl\/gaikaku-class\/fullchain\.pem;/m, `$1${cert};`],
    [/^( {4}ssl_certificate_key +)\/etc\/ssl\/gaikaku-class\/privkey\.pem;/m, `$1${key};`],
    [/proxy_pass http:\/\/127\.0\.0\.1:8801\/;/, `proxy_pass http://127.0.0.1:${wsPort}/;`],
    [/proxy_pass http:\/\/127\.0\.0\.1:8800;/, `proxy_pass http://127.0.0.1:${webPort};`],
  ];
  let text = readFileSync(siteConfig, 'utf8');
  for (const [pattern, replacement] of replacements) {
    const found = text.match(new RegExp(pattern.source, `${pattern.flags}g`))?.length ?? 0;
    if (found !== 1) throw new Error(`${siteConfig}: ${pattern} found ${found} times, not once`);
    text = text.replace(pattern, replacement);
  }
  if (/\b(443|8800|8801)\b/.test(text.replace(/#.*$/gm, ''))) throw new Error(`${siteConfig}: a deployment port left in the test's copy`);
  return text;
}

// nginx serving the deploy file on 127.0.0.1:`port` (a free one unless given) in front of the
// class server's web server (webPort) and the broker's WebSocket listener (wsPort), run from
// `dir` (which holds the certificate): { port, origin, nats, accessLog(), stop() }. It is up
// once it has written its pid file, which nginx does after it has opened its listening sockets.
export async function startNginx({ dir, webPort, wsPort, cert, key, port }) {
  port ??= await freePort();
  const conf = join(dir, 'nginx.conf');
  writeFileSync(join(dir, 'gaikaku-class.conf'), testSiteConfig({ port, webPort, wsPort, cert, key }));
  // As Debian's /etc/nginx/nginx.conf, less what needs root: the workers run as this user
  // (nginx says the user line is ignored when it is not started as root).
  writeFileSync(conf, `daemon off;
user ${userInfo().username};
worker_processes 2;
pid ${join(dir, 'nginx.pid')};
error_log stderr;
events { worker_connections 1024; }
http {
    access_log ${join(dir, 'access.log')};
    client_body_temp_path ${join(dir, 'body')};
    proxy_temp_path ${join(dir, 'proxy')};
    fastcgi_temp_path ${join(dir, 'fastcgi')};
    uwsgi_temp_path ${join(dir, 'uwsgi')};
    scgi_temp_path ${join(dir, 'scgi')};
    include ${join(dir, 'gaikaku-class.conf')};
}
`);
  const nginx = spawn('nginx', ['-p', dir, '-c', conf, '-e', 'stderr'], { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  nginx.stderr.on('data', (chunk) => { log = (log + chunk).slice(-8000); });
  const exited = new Promise((done) => nginx.once('exit', (code, signal) => done(signal ?? code)));
  const started = await Promise.race([
    exited.then((how) => new Error(`nginx stopped (${how}) before it listened: ${log}`)),
    new Promise((done) => nginx.once('error', (error) => done(new Error(`cannot start nginx (${error.message}): run scripts/install-deps.sh test`)))),
    (async () => {
      const until = Date.now() + 30000;
      while (!existsSync(join(dir, 'nginx.pid'))) {
        if (Date.now() > until || nginx.exitCode !== null) return new Error(`nginx wrote no pid file in 30 s: ${log}`);
        await new Promise((done) => setTimeout(done, 20));
      }
      return null;
    })(),
  ]);
  const proxy = {
    port,
    origin: `https://127.0.0.1:${port}/`,
    nats: `wss://127.0.0.1:${port}/nats`,
    log: () => log,
    accessLog: () => (existsSync(join(dir, 'access.log')) ? readFileSync(join(dir, 'access.log'), 'utf8') : ''),
    // Fast shutdown (SIGTERM), waited for: the master ends its workers first.
    async stop() {
      if (nginx.exitCode === null && nginx.signalCode === null) {
        nginx.kill('SIGTERM');
        await exited;
      }
    },
  };
  if (started) {
    await proxy.stop();
    throw started;
  }
  return proxy;
}
