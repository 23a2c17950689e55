// Ports for the tests' servers to listen on: free on loopback when chosen, and outside the range
// the system takes the local ends of connections from.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:net';

// `count` distinct ports free on loopback now, below the range the system hands out to outgoing
// connections (/proc/sys/net/ipv4/ip_local_port_range): a port of that range, free when chosen,
// may be taken as the local end of any program's connection before the server listens on it
// (on a busy machine, a cluster of four servers, sixteen ports, restarted, met that often). All
// are held open at once while chosen, so none is chosen twice.
export async function freePorts(count) {
  let below = 32768;
  try {
    below = Number(readFileSync('/proc/sys/net/ipv4/ip_local_port_range', 'utf8').trim().split(/\s+/)[0]) || below;
  } catch {}
  const lowest = Math.min(10000, below - 2000);
  const probes = [];
  try {
    for (let tries = 0; probes.length < count && tries < 1000; tries++) {
      const port = lowest + Math.floor(Math.random() * (below - lowest));
      const probe = createServer();
      const taken = await new Promise((done) => {
        probe.once('error', () => done(true));
        probe.listen(port, '127.0.0.1', () => done(false));
      });
      if (!taken) probes.push(probe);
    }
    if (probes.length < count) throw new Error(`only ${probes.length} free ports found below ${below}`);
    return probes.map((probe) => probe.address().port);
  } finally {
    await Promise.all(probes.map((probe) => new Promise((done) => probe.close(() => done()))));
  }
}

// One such port.
export async function freePort() {
  return (await freePorts(1))[0];
}
