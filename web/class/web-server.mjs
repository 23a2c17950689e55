// The class's web server: the site folder at the root, the class's folder (teacher.html, its
// scripts, the pupils' class.js) under class/, and class.json (where the broker listens) beside
// them. Nothing else is served; nothing is kept in the browser's cache without asking again.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.json': 'application/json',
  '.css': 'text/css; charset=utf-8', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// Resolves to the listening http.Server; `classJson` is the object class.json answers with.
export function serveClassSite({ site, classFiles, classJson, host = '127.0.0.1', port = 0 }) {
  const roots = [['/class/', resolve(classFiles)], ['/', resolve(site)]];
  const json = JSON.stringify(classJson);
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    } catch {
      return response.writeHead(400).end();
    }
    if (path === '/class.json') {
      response.writeHead(200, { 'Content-Type': TYPES['.json'], 'Cache-Control': 'no-store' });
      return response.end(json);
    }
    const [prefix, root] = roots.find(([start]) => path.startsWith(start));
    const rest = path.slice(prefix.length);
    const file = normalize(join(root, rest === '' || rest.endsWith('/') ? `${rest}index.html` : rest));
    if (file !== root && !file.startsWith(root + sep)) return response.writeHead(403).end();
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-cache' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done, reject) => {
    server.on('error', reject);
    server.listen(port, host, () => done(server));
  });
}
