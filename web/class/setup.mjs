// Creates a class's streams on its broker (web/class/nats-config.mjs), as its teacher, once the
// broker answers: a broker still starting refuses the connection, and is asked again, for at most
// a minute; streams a class kept from an earlier run already has are left, or updated to these.
// Node 20 needs --experimental-websocket.
import { wsconnect } from '../test/node_modules/@nats-io/nats-core/lib/mod.js';
import { jetstreamManager } from '../test/node_modules/@nats-io/jetstream/lib/mod.js';
import { classStreams, teacherInbox, teacherUser } from './nats-config.mjs';

export async function connectWhenUp(options, what = 'the broker') {
  const until = Date.now() + 60000;
  for (let tries = 0; ; tries++) {
    try {
      return await wsconnect({ ...options, waitOnFirstConnect: false, maxReconnectAttempts: 0 });
    } catch (error) {
      if (Date.now() > until || !/CONNECTION_REFUSED|ECONNREFUSED|connection refused|network error|closed|timeout/i.test(`${error.code} ${error.message}`)) {
        throw new Error(`${what} did not answer at ${options.servers}: ${error.message}`);
      }
      await new Promise((done) => setTimeout(done, Math.min(50 * 2 ** tries, 500)));
    }
  }
}

export async function setUpClass(servers, { code, teacherKey }) {
  const connection = await connectWhenUp({ servers, user: teacherUser(code), pass: teacherKey, inboxPrefix: teacherInbox(code) });
  try {
    const manager = await jetstreamManager(connection);
    for (const stream of classStreams(code)) {
      try {
        await manager.streams.add(stream);
      } catch (error) {
        // A class kept from an earlier run (the class server's --store) whose streams were made
        // by another version: brought to this one's limits.
        if (!/already in use/i.test(error.message)) throw error;
        await manager.streams.update(stream.name, stream);
      }
    }
  } finally {
    await connection.close();
  }
}
