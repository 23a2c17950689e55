// A stream read in order through ordered JetStream consumers that is never left waiting on a
// lost one: the teacher's page and the cluster test read the class's streams through it.
// An ordered consumer is one copy on one server. On a single server it goes and comes back with
// that server, and the client makes it again by itself. In a cluster it lives on one node of the
// stream's: when that node goes, nats.js 3.4's own recovery asks the lost consumer's state again
// and again (only "not found" makes it create a new one) and nothing arrives until the node is
// back. So after two missed heartbeats the reading is stopped here, and a new ordered consumer is
// made from the stream sequence after the last message taken, which the cluster places on a node
// that is up: no message is taken twice, none skipped (docs/cluster.md). The same when the
// connection comes back after a break: nats.js stops watching the heartbeats while disconnected
// and, reconnected, asks the consumer's state again and again before it watches them again, so a
// consumer lost with the node the connection was on would never be missed.

const MISSED = 2;          // heartbeats missed before the consumer counts as lost
const EXPIRES_MS = 5000;   // each pull's life (the heartbeat comes at half of it)
const RETRY_MS = 1000;     // the stream asked again this often while it does not answer

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// Reads `stream` with the consumer `options` (a filter subject, a deliver policy), calling
// `take(m)` for each message in the stream's order. `note(text)` hears each consumer made, each
// status of the reading and each failure. Gives { get made (consumers made), consumer (the one
// read now), renew() (a new one from the message after the last taken), stop() }.
export function readInOrder(js, stream, options, take, { note = () => {} } = {}) {
  let lastSeq = 0, made = 0, consumer = null, messages = null, stopped = false;
  const connection = js.nc.status();
  (async () => {
    for await (const s of connection) {
      if (s.type !== 'reconnect') continue;
      note('reconnected');
      messages?.stop();
    }
  })().catch(() => {});
  const reading = (async () => {
    while (!stopped) {
      try {
        const from = lastSeq ? { deliver_policy: 'by_start_sequence', opt_start_seq: lastSeq + 1 } : {};
        consumer = await js.consumers.get(stream, { ...options, ...from });
        const current = await consumer.consume({ expires: EXPIRES_MS });
        messages = current;
        made += 1;
        note(`consumer ${made} from ${lastSeq + 1}`);
        if (stopped) current.stop();
        (async () => {
          for await (const s of current.status()) {
            note(`${s.type}${s.count ? ` ${s.count}` : ''}`);
            if (s.type === 'heartbeats_missed' && s.count >= MISSED) current.stop();
          }
        })().catch(() => {});
        for await (const m of current) {
          lastSeq = m.seq;
          take(m);
        }
        // Not left on the server until its inactivity ends (on a lost node this fails).
        consumer.delete().catch(() => {});
      } catch (error) {
        note(`failed: ${error.message}`);
        // The server away, or the cluster still choosing the stream's leader: tried again once
        // the stream answers.
        while (!stopped) {
          const info = await js.streams.get(stream).then((s) => s.info()).catch(() => null);
          if (info && (!info.cluster || info.cluster.leader)) break;
          await pause(RETRY_MS);
        }
      }
    }
  })();
  return {
    get made() { return made; },
    get consumer() { return consumer; },
    renew() {
      consumer?.delete().catch(() => {});
      messages?.stop();
    },
    async stop() {
      stopped = true;
      connection.stop?.();
      messages?.stop();
      await reading;
    },
  };
}
