// The message service: publishing envelopes, new-message polling and fetching by sequence id,
// drafts, message lifetimes, read state and scheduled messages. Every call carries the bearer
// login token; calls that name an account in their path refuse a token of another account.
import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';

// An emulator started by the scripts reads no commands: for tests of clients run that way, the file
// DNMR_EMULATOR_STAMP_SHIFT_FILE names holds the shift in milliseconds (negative: earlier) added to
// the server time of each envelope published while it holds; a missing or unreadable file adds none.
function fileStampShiftMs() {
  const file = process.env.DNMR_EMULATOR_STAMP_SHIFT_FILE;
  if (!file) return 0;
  try {
    const shift = Number(readFileSync(file, 'utf8').trim());
    return Number.isFinite(shift) ? shift : 0;
  } catch {
    return 0;
  }
}

function areaState(app) {
  if (!app.state.message) {
    app.state.message = {
      boxes: new Map(), // account -> {seq, topics: Map topic -> {topicSeq, modified, messages: [...]}}
      nextGlobalId: 1000,
      lastModified: 0,
      topicPageSize: 100, // page size of the topic-state fetch (the server's choice)
      sent: [], // {from, envelope, sequence_id, server_time}
      drafts: new Map(), // account -> Map topic -> {uuid, topic, payload, serverTime}
      ttls: new Map(), // topic -> ttlList
      reads: [], // {account, topic record, disable, server_time}
      schedules: new Map(), // taskId -> {userId, topic, payload, taskTime, type}
      nextTask: 1,
      stampShiftMs: 0, // added to the server time stamped on published envelopes
      copyToSender: false, // whether the sender's own box gets a copy (for the account's other computers)
    };
  }
  return app.state.message;
}

// The account of the token, which must be the account the path names.
function owner(app, req, name) {
  const account = app.auth.token(req);
  if (name !== undefined && account.name !== String(name).toLowerCase()) {
    return { refused: app.fail(401, { status: 0, message: 'token does not belong to this account' }) };
  }
  return { account };
}

function boxOf(s, name) {
  if (!s.boxes.has(name)) s.boxes.set(name, { seq: 0, topics: new Map() });
  return s.boxes.get(name);
}

// Puts one message into an account's box under a topic: the account-wide sequence id and the
// topic's own sequence id both grow by one.
function deliver(s, name, message) {
  const box = boxOf(s, name);
  if (!box.topics.has(message.topic)) box.topics.set(message.topic, { topicSeq: 0, modified: 0, messages: [] });
  const topic = box.topics.get(message.topic);
  const now = Date.now();
  s.lastModified = Math.max(now, s.lastModified + 1);
  box.seq += 1;
  topic.topicSeq += 1;
  topic.modified = s.lastModified;
  const entry = {
    global_id: message.global_id ?? s.nextGlobalId++,
    server_time: message.server_time ?? now,
    ...message,
    sequence_id: box.seq,
    topicSequenceId: topic.topicSeq,
  };
  topic.messages.push(entry);
  return entry;
}

function bodyOf(req) {
  return req.json && typeof req.json === 'object' ? req.json : {};
}

// Who receives an envelope sent to a topic: a person's or bot's message box, the sender's own
// secret base, or every other member of a group (none when the sender may not speak there).
function receiversOf(app, from, topic) {
  let m = /^user\/([^/]+)\/MessageBox$/.exec(topic);
  if (m) return app.account(m[1]) ? [String(m[1]).toLowerCase()] : [];
  m = /^bot\/(@[^/]+)\/MessageBox$/.exec(topic);
  if (m) return app.account(m[1]) ? [String(m[1]).toLowerCase()] : [];
  m = /^user\/([^/]+)\/SecretBase$/.exec(topic);
  if (m) return String(m[1]).toLowerCase() === from ? [from] : [];
  m = /^(chatroom|anonymous)\/([0-9]+)\/MessageBox$/.exec(topic);
  if (m) {
    // An anonymous room is a group of the groups area too (chatroom.mjs); each topic reaches
    // only groups of its own kind.
    const group = app.state.groups?.groups?.get(m[2]);
    if (!group || group.anonymous !== (m[1] === 'anonymous') || !group.members.has(from)) return [];
    // A member banned from speaking is not heard in the group.
    if (group.members.get(from).banExpiredTime > 0) return [];
    return [...group.members.keys()].filter((name) => name !== from);
  }
  return [];
}

// The sender a message names: the account, except in an anonymous group, where it is the
// sender's anonymous name there and the account stays unknown to the other members.
export function senderOf(app, from, topic) {
  const m = /^anonymous\/([0-9]+)\/MessageBox$/.exec(topic);
  if (!m) return from;
  return app.state.groups?.groups?.get(m[1])?.members.get(from)?.anonymousName ?? from;
}

function publicEntry(entry) {
  const { topic, global_id, sequence_id, topicSequenceId, server_time, sender, payload, type } = entry;
  return { topic, global_id, sequence_id, topicSequenceId, server_time, sender, payload, type };
}

// Publishes one envelope from an account as the send call does: a new global id, every receiver's
// box, their open sockets, and (with copies to the sender) the sender's own box. Scheduled
// messages go out through here too. Answers {global_id, server_time, delivered}.
export function publish(app, from, envelope) {
  const s = areaState(app);
  const receivers = receiversOf(app, from, envelope.topic);
  const global_id = s.nextGlobalId++;
  const server_time = Date.now() + s.stampShiftMs + fileStampShiftMs();
  s.sent.push({ from, envelope, server_time, delivered: receivers.length > 0 });
  if (receivers.length === 0) return { global_id, server_time, delivered: false };
  // With copies to the sender, the account's other computers see what it sent; the sending
  // computer knows the copy by the envelope's device UUID.
  const boxes = s.copyToSender && !receivers.includes(from) ? [...receivers, from] : receivers;
  for (const name of boxes) {
    const entry = deliver(s, name, {
      topic: envelope.topic, type: envelope.type, payload: envelope.payload,
      sender: senderOf(app, from, envelope.topic), global_id,
      server_time,
    });
    app.userSocket.delivered(name, entry); // the receiver's open sockets hear of it
  }
  return { global_id, server_time, delivered: true };
}

export function register(app) {
  const s = () => areaState(app);

  app.route('POST', '/message/send_message/:account', (req) => {
    const { account, refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    const messages = bodyOf(req).messages;
    if (!Array.isArray(messages)) return app.fail(400, { status: 0, message: 'messages missing' });
    const results = [];
    for (const envelope of messages) {
      const ok = envelope && typeof envelope === 'object' && typeof envelope.topic === 'string' &&
        typeof envelope.echo === 'string' && typeof envelope.payload === 'string';
      if (!ok) continue; // nothing to answer for
      const { global_id, server_time, delivered } = publish(app, account.name, envelope);
      if (!delivered) {
        results.push({ echo: envelope.echo, global_id: 0, result: 0, server_time });
        continue;
      }
      results.push({ echo: envelope.echo, global_id, result: 1, server_time });
    }
    return app.ok({ status: 1, results });
  });

  app.route('GET', '/message/have_new_message/:account/sequence_id/:seq', (req) => {
    const { account, refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    const after = Number(req.params.seq);
    const box = boxOf(s(), account.name);
    const new_messages = [];
    for (const [topic, t] of box.topics) {
      const newest = t.messages.length ? t.messages[t.messages.length - 1].sequence_id : 0;
      if (newest > after) new_messages.push({ topic, sequence_id: newest });
    }
    return app.ok({ status: 1, new_messages, current_sequence_id: box.seq });
  });

  app.route('GET', '/message/get_message/:account/sequence_id/:seq', (req) => {
    const { account, refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    const after = Number(req.params.seq);
    const count = Math.max(0, Number(req.query.count ?? 1000));
    const topic = req.headers.topic;
    const box = boxOf(s(), account.name);
    const all = topic ? (box.topics.get(topic)?.messages ?? []) : [...box.topics.values()].flatMap((t) => t.messages);
    const messages = all.filter((m) => m.sequence_id > after).sort((a, b) => a.sequence_id - b.sequence_id)
      .slice(0, count).map(publicEntry);
    return app.ok({ status: 1, new_messages: messages, server_time: Date.now() });
  });

  // The topic-state fetch: signed, with the bearer token of the signing account.
  function stateOwner(req) {
    const signer = app.auth.signed(req);
    const account = app.auth.token(req);
    if (!signer || String(signer).toLowerCase() !== account.name) {
      return { refused: app.fail(401, { status: 0, message: 'signature of another account' }) };
    }
    return { account };
  }

  app.route('GET', '/api/v4/message/state', (req) => {
    const { account, refused } = stateOwner(req);
    if (refused) return refused;
    const since = Number(req.query.serverTime ?? 0);
    const topics = [];
    for (const [topic, t] of boxOf(s(), account.name).topics) {
      if (t.modified > since) topics.push({ topic, lastSequenceId: t.topicSeq, lastModifyTimestamp: t.modified });
    }
    return app.ok({ status: 1, topics });
  });

  app.route('GET', '/api/v4/message/topic', (req) => {
    const { account, refused } = stateOwner(req);
    if (refused) return refused;
    const after = Number(req.query.sequenceId ?? 0);
    const t = boxOf(s(), account.name).topics.get(String(req.query.topic ?? ''));
    if (!t) return app.ok({ status: 702, message: 'no such topic' });
    const messages = t.messages.filter((m) => m.topicSequenceId > after).slice(0, s().topicPageSize).map(publicEntry);
    return app.ok({ status: 1, messages });
  });

  app.route('POST', '/message/draft', (req) => {
    const account = app.auth.token(req);
    if (String(req.headers.user_name || '').toLowerCase() !== account.name) {
      return app.fail(401, { status: 0, message: 'user_name does not match the token' });
    }
    const messages = bodyOf(req).messages;
    if (!Array.isArray(messages)) return app.fail(400, { status: 0, message: 'messages missing' });
    if (messages.some((d) => typeof d?.topic !== 'string' || !d.topic || typeof d.payload !== 'string')) {
      return app.fail(400, { status: 0, message: 'topic and payload are required' });
    }
    if (!s().drafts.has(account.name)) s().drafts.set(account.name, new Map());
    // One draft per conversation: the latest write wins, whichever device wrote it.
    const serverTime = Date.now();
    for (const d of messages) {
      s().drafts.get(account.name).set(d.topic, { uuid: d.uuid, topic: d.topic, payload: d.payload, serverTime });
    }
    // The account's open sockets hear of the drafts; the writing device knows its own by "uuid".
    app.userSocket.emit(account.name, '/user/draft', messages.map((d) => ({ uuid: d.uuid, topic: d.topic, payload: d.payload, serverTime })));
    return app.ok({ status: 1, serverTime });
  });

  app.route('GET', '/message/draft', (req) => {
    const account = app.auth.token(req);
    if (String(req.headers.user_name || '').toLowerCase() !== account.name) {
      return app.fail(401, { status: 0, message: 'user_name does not match the token' });
    }
    return app.ok({ status: 1, messages: [...(s().drafts.get(account.name) || new Map()).values()] });
  });

  app.route('PUT', '/message/ttl', (req) => {
    const account = app.auth.token(req);
    if (String(req.headers.user_name || '').toLowerCase() !== account.name) {
      return app.fail(401, { status: 0, message: 'user_name does not match the token' });
    }
    const { topic, ttlList } = bodyOf(req);
    if (typeof topic !== 'string' || !Array.isArray(ttlList)) return app.fail(400, { status: 0, message: 'bad ttl' });
    s().ttls.set(topic, ttlList);
    return app.ok({ status: 1 });
  });

  app.route('PUT', '/message/set_read/:account', (req) => {
    const { account, refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    const { topics, disable } = bodyOf(req);
    if (!Array.isArray(topics)) return app.fail(400, { status: 0, message: 'topics missing' });
    const server_time = Date.now();
    for (const topic of topics) s().reads.push({ account: account.name, topic, disable, server_time });
    app.userSocket.readUploaded(account, topics, disable, req); // read receipts over the user web socket
    return app.ok({ status: 1, server_time });
  });

  app.route('GET', '/message/sync_read/:account/server_time/:ms', (req) => {
    const { account, refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    const since = Number(req.params.ms);
    const topics = s().reads.filter((r) => r.account === account.name && r.server_time > since).map((r) => r.topic);
    // "reads": the latest read moment per topic the account reported after `since`.
    const latest = new Map();
    for (const r of s().reads) {
      const moment = Number(r.topic?.server_time);
      if (r.account !== account.name || typeof r.topic?.topic !== 'string' || !(moment > since)) continue;
      latest.set(r.topic.topic, Math.max(latest.get(r.topic.topic) ?? 0, moment));
    }
    const reads = [...latest].map(([topic, server_time]) => ({ topic, server_time }));
    return app.ok({ status: 1, topics, reads, server_time: Date.now() });
  });

  app.route('GET', '/message/get_personal_read/:account/reader/:reader', (req) => {
    const { refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    const topic = req.headers.topic;
    const reader = String(req.params.reader).toLowerCase();
    const last = s().reads.filter((r) => r.account === reader && r.topic?.topic === topic).at(-1);
    const reply = { status: 1, topic, reader, read: last ? last.topic : null };
    if (last && typeof last.topic.server_time === 'number') reply.server_time = last.topic.server_time;
    return app.ok(reply);
  });

  app.route('GET', '/message/get_chatroom_read/:account', (req) => {
    const { refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    const topic = req.headers.topic;
    const readers = s().reads.filter((r) => r.topic?.topic === topic).map((r) => ({ reader: r.account, ...r.topic }));
    // "read": each member's latest read moment of the topic.
    const latest = new Map();
    for (const r of readers) {
      if (typeof r.server_time === 'number') latest.set(r.reader, Math.max(latest.get(r.reader) ?? 0, r.server_time));
    }
    const read = [...latest].map(([user_name, server_time]) => ({ user_name, server_time }));
    return app.ok({ status: 1, topic, reads: readers, read });
  });

  // Scheduled messages: the path's user id must be the token's account.
  function scheduleOwner(req) {
    const account = app.auth.token(req);
    if (String(account.userId) !== req.params.userId) {
      return { refused: app.fail(401, { status: 0, message: 'token does not belong to this user' }) };
    }
    return { account };
  }

  app.route('POST', '/message/v2/schedule/:userId', (req) => {
    const { refused } = scheduleOwner(req);
    if (refused) return refused;
    const { topic, payload, taskTime, type } = bodyOf(req);
    if (typeof topic !== 'string' || typeof taskTime !== 'number') return app.fail(400, { status: 0, message: 'bad task' });
    const taskId = `task-${s().nextTask++}`;
    s().schedules.set(taskId, { userId: req.params.userId, topic, payload, taskTime, type });
    return app.ok({ status: 1, taskId });
  });

  app.route('PUT', '/message/v2/schedule/:userId/task/:taskId', (req) => {
    const { refused } = scheduleOwner(req);
    if (refused) return refused;
    const task = s().schedules.get(req.params.taskId);
    if (!task || task.userId !== req.params.userId) return app.fail(404, { status: 0, message: 'no such task' });
    const { topic, payload, taskTime, type } = bodyOf(req);
    Object.assign(task, { topic, payload, taskTime, type });
    return app.ok({ status: 1, taskId: req.params.taskId });
  });

  app.route('DELETE', '/message/v2/schedule/:userId/task/:taskId', (req) => {
    const { refused } = scheduleOwner(req);
    if (refused) return refused;
    const task = s().schedules.get(req.params.taskId);
    if (!task || task.userId !== req.params.userId) return app.fail(404, { status: 0, message: 'no such task' });
    s().schedules.delete(req.params.taskId);
    return app.ok({ status: 1 });
  });

  // --- Test commands ---
  // Puts a message into an account's inbox: {account, topic, type?, payload?}.
  app.control('message.deliver', ({ account, ...message }) => {
    const name = String(account).toLowerCase();
    const entry = deliver(s(), name, { uuid: randomUUID(), ...message });
    app.userSocket.delivered(name, entry); // the account's open sockets hear of it
    return entry;
  });
  // Puts `count` generated messages into an account's inbox in one call (benchmarks, long
  // fetches): {account, topic, sender, count, payloadSize?}. Payload n (from 1) is the JSON text
  // {"id":n,"text":"..."}, its text the alphabet repeated from letter n mod 26, long enough for
  // payloadSize bytes in all. Open sockets are not told of them. Answers {count, first, last}
  // (the sequence ids given).
  app.control('message.deliverMany', ({ account, topic, sender, count, payloadSize = 0 }) => {
    const n = Number(count);
    if (!Number.isInteger(n) || n < 1) throw new Error('count must be a positive integer');
    const size = Math.max(0, Number(payloadSize) || 0);
    const letters = 'abcdefghijklmnopqrstuvwxyz'.repeat(Math.ceil(size / 26) + 2);
    const name = String(account).toLowerCase();
    let first = 0;
    let last = 0;
    for (let i = 1; i <= n; i++) {
      const head = `{"id":${i},"text":"`;
      const text = letters.slice(i % 26, i % 26 + Math.max(1, size - head.length - 2));
      const entry = deliver(s(), name, { uuid: randomUUID(), topic, sender, payload: `${head}${text}"}` });
      if (i === 1) first = entry.sequence_id;
      last = entry.sequence_id;
    }
    return { count: n, first, last };
  });
  // Envelopes published from now on are stamped `ms` away from the present (negative: in the
  // past), as if they had been sent then: {ms}.
  // Whether senders' own boxes get a copy of what they send (the demo accounts' computers do).
  app.control('message.copyToSender', ({ on }) => { s().copyToSender = Boolean(on); return true; });
  app.control('message.stampShift', ({ ms }) => { s().stampShiftMs = Number(ms) || 0; return true; });
  // The page size of the topic-state fetch: {size}.
  app.control('message.topicPageSize', ({ size }) => { s().topicPageSize = Number(size); return true; });
  // Every message in an account's box: {account}.
  app.control('message.box', ({ account }) => {
    const box = boxOf(s(), String(account).toLowerCase());
    return { seq: box.seq, topics: Object.fromEntries([...box.topics].map(([k, v]) => [k, v.messages.map(publicEntry)])) };
  });
  app.control('message.state', () => ({
    sent: s().sent,
    drafts: Object.fromEntries([...s().drafts].map(([k, v]) => [k, [...v.values()]])),
    ttls: Object.fromEntries(s().ttls),
    reads: s().reads,
    schedules: Object.fromEntries(s().schedules),
  }));
}
