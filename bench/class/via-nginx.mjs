// The class benchmark's way through the school's web server (CLASS_VIA=nginx): Debian's nginx
// with deploy/nginx-gaikaku-class.conf and TLS (web/test/nginx-parts.mjs) in front of the
// benchmark's web server and broker, on loopback, its files in a temporary folder removed at the
// end. The pupils in node are told to take the certificate made for 127.0.0.1 (loopback only).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { makeCertificate, startNginx } from '../../web/test/nginx-parts.mjs';

// { origin, nats, chromiumArgs, stop() } in front of `web` (an http.Server) and `servers` (the
// broker's ws:// address).
export async function viaNginx(web, servers) {
  const dir = mkdtempSync(join(tmpdir(), 'gaikaku-nginx-bench-'));
  try {
    const certificate = makeCertificate(dir);
    const proxy = await startNginx({ dir, webPort: web.address().port, wsPort: Number(new URL(servers).port), ...certificate });
    process.env.NODE_TLS_REJECT_UNAUTHORIZED = '0';
    return {
      origin: proxy.origin, nats: proxy.nats,
      chromiumArgs: [`--ignore-certificate-errors-spki-list=${certificate.spki}`],
      async stop() {
        await proxy.stop();
        rmSync(dir, { recursive: true, force: true });
      },
    };
  } catch (error) {
    rmSync(dir, { recursive: true, force: true });
    throw error;
  }
}
