// A pupil's way to the class's web server, for the tests: an HTTP relay on a loopback port of its
// own that can hold back the answers to paths a test names until it lets them go (`hold`,
// `release`), and be cut off (`cut`: every connection closed and new ones refused, until
// `restore`). It records the paths asked for.
import { createServer, request } from 'node:http';

export async function webRelay(target) {
  const { hostname, port } = new URL(target);
  const sockets = new Set();
  const held = [];
  const holding = new Set();
  const asked = [];
  let cut = false;
  const forward = (inbound, outbound) => {
    const upstream = request({ hostname, port, path: inbound.url, method: inbound.method, headers: inbound.headers }, (answer) => {
      outbound.writeHead(answer.statusCode, answer.headers);
      answer.pipe(outbound);
    });
    upstream.on('error', () => outbound.destroy());
    inbound.pipe(upstream);
  };
  const relay = createServer((inbound, outbound) => {
    if (cut) return inbound.socket.destroy();
    const path = inbound.url.split('?')[0];
    asked.push(path);
    if (holding.has(path)) held.push(() => (cut ? inbound.socket.destroy() : forward(inbound, outbound)));
    else forward(inbound, outbound);
  });
  relay.on('connection', (socket) => {
    if (cut) return socket.destroy();
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((done) => relay.listen(0, '127.0.0.1', done));
  return {
    url: `http://127.0.0.1:${relay.address().port}/`,
    asked,
    hold(path) { holding.add(path); },
    // Lets the held answers go, and no longer holds `path`.
    release(path) {
      holding.delete(path);
      for (const go of held.splice(0)) go();
    },
    cut() {
      cut = true;
      for (const socket of sockets) socket.destroy();
    },
    restore() { cut = false; },
    close: () => new Promise((done) => {
      cut = true;
      for (const socket of sockets) socket.destroy();
      relay.close(() => done());
    }),
  };
}
