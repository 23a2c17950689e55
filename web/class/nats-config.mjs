// The class broker's configuration: nats-server's text for a set of classes, each an account
// of its own (so that a class sees nothing of another), with JetStream and two users: the
// teacher, who reads the class and manages its streams, and the class's pupils, who may only
// publish their keys and presence under the class and subscribe to nothing of anyone else.
// Also the streams each class needs, and the random codes.
import { randomBytes } from 'node:crypto';
import { pupilUser, teacherInbox, teacherUser } from './wire.js';

export { pupilUser, teacherInbox, teacherUser };

// Lower-case letters and digits without the look-alikes (0 o 1 l i): codes typed by hand too.
const ALPHABET = 'abcdefghjkmnpqrstuvwxyz23456789';

// A random code of `length` characters (about 4.9 bits each).
export function randomCode(length) {
  const bytes = randomBytes(length);
  let code = '';
  for (const byte of bytes) code += ALPHABET[byte % ALPHABET.length];
  return code;
}

// A new class: its code (10 characters, about 49 bits: the pupils' password too, so it is what
// the QR code and the join link carry) and the teacher's key (26 characters, about 128 bits).
export function newClass() {
  return { code: randomCode(10), teacherKey: randomCode(26) };
}

// The most bytes one message may carry (keys batch, presence): the server refuses a longer one.
export const MAX_PAYLOAD = 16384;

// A quoted string for the configuration.
const quote = (text) => JSON.stringify(text);

// nats-server's configuration for `classes` ([{ code, teacherKey }]): the client port and the
// WebSocket listener on `host`, JetStream's files under `storeDir`.
export function serverConfig({ classes, host = '127.0.0.1', wsPort, storeDir }) {
  const accounts = classes.map(({ code, teacherKey }) => {
    const subjects = `gaikaku.${code}`;
    return `  class_${code}: {
    jetstream: enabled
    users: [
      { user: ${quote(teacherUser(code))}, password: ${quote(teacherKey)},
        permissions: {
          publish: { allow: ["$JS.API.>", "$JS.ACK.>", "$JS.FC.>", ${quote(`${subjects}.teacher`)}] }
          subscribe: { allow: [${quote(`${subjects}.>`)}, ${quote(`${teacherInbox(code)}.>`)}] }
        } }
      { user: ${quote(pupilUser(code))}, password: ${quote(code)},
        permissions: {
          publish: { allow: [${quote(`${subjects}.*.keys`)}, ${quote(`${subjects}.*.presence`)}] }
          subscribe: { allow: ["_INBOX.>", ${quote(`${subjects}.teacher`)}] }
        } }
    ]
  }`;
  });
  // JetStream sets each class's KEYS bound (512 MiB) aside from the store's: room for every class.
  const fileStore = Math.max(2048, 512 * classes.length + 512);
  return `# Written by web/class/nats-config.mjs for one run of the class server.
listen: ${quote(`${host}:-1`)}
max_payload: ${MAX_PAYLOAD}
max_connections: 2000
jetstream: { store_dir: ${quote(storeDir)}, max_memory_store: 64MB, max_file_store: ${fileStore}MB }
websocket: { listen: ${quote(`${host}:${wsPort}`)}, no_tls: true, compression: false }
accounts: {
${accounts.join('\n')}
}
`;
}

const DAY_NS = 24 * 3600 * 1e9;

// The streams of a class: every keys batch of the day, and each pupil's last presence.
export function classStreams(code) {
  return [
    { name: 'KEYS', subjects: [`gaikaku.${code}.*.keys`], storage: 'file', retention: 'limits',
      max_age: DAY_NS, max_msg_size: MAX_PAYLOAD, max_bytes: 512 * 1024 * 1024, discard: 'new',
      duplicate_window: 120 * 1e9, num_replicas: 1 },
    { name: 'PRESENCE', subjects: [`gaikaku.${code}.*.presence`], storage: 'file', retention: 'limits',
      max_age: DAY_NS, max_msg_size: 1024, max_msgs_per_subject: 1, discard: 'old', num_replicas: 1 },
  ];
}
