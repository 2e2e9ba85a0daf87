// The message service: publishing envelopes, new-message polling and fetching by sequence id,
// drafts, message lifetimes, read state and scheduled messages. Every call carries the bearer
// login token; calls that name an account in their path refuse a token of another account.
import { randomUUID } from 'node:crypto';

function areaState(app) {
  if (!app.state.message) {
    app.state.message = {
      inboxes: new Map(), // account -> [{sequence_id, topic, type, payload, server_time, ...}]
      sequences: new Map(), // account -> last sequence id handed out
      sent: [], // {from, envelope, sequence_id, server_time}
      drafts: new Map(), // account -> Map uuid -> {uuid, topic, payload}
      ttls: new Map(), // topic -> ttlList
      reads: [], // {account, topic record, disable, server_time}
      schedules: new Map(), // taskId -> {userId, topic, payload, taskTime, type}
      nextTask: 1,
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

function nextSequence(s, name) {
  const next = (s.sequences.get(name) || 0) + 1;
  s.sequences.set(name, next);
  return next;
}

function deliver(s, name, message) {
  const entry = { ...message, sequence_id: nextSequence(s, name), server_time: Date.now() };
  if (!s.inboxes.has(name)) s.inboxes.set(name, []);
  s.inboxes.get(name).push(entry);
  return entry;
}

function bodyOf(req) {
  return req.json && typeof req.json === 'object' ? req.json : {};
}

export function register(app) {
  const s = () => areaState(app);

  app.route('POST', '/message/send_message/:account', (req) => {
    const { account, refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    const messages = bodyOf(req).messages;
    if (!Array.isArray(messages)) return app.fail(400, { status: 0, message: 'messages missing' });
    const results = messages.map((envelope) => {
      const sequence_id = nextSequence(s(), account.name);
      const server_time = Date.now();
      s().sent.push({ from: account.name, envelope, sequence_id, server_time });
      return { echo: envelope.echo, status: 1, sequence_id, server_time };
    });
    return app.ok({ status: 1, results });
  });

  app.route('GET', '/message/have_new_message/:account/sequence_id/:seq', (req) => {
    const { account, refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    const after = Number(req.params.seq);
    const current = s().sequences.get(account.name) || 0;
    const waiting = (s().inboxes.get(account.name) || []).filter((m) => m.sequence_id > after).length;
    return app.ok({ status: 1, new_messages: waiting > 0, current_sequence_id: current });
  });

  app.route('GET', '/message/get_message/:account/sequence_id/:seq', (req) => {
    const { account, refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    const after = Number(req.params.seq);
    const count = Math.max(0, Number(req.query.count ?? 1000));
    const topic = req.headers.topic;
    const messages = (s().inboxes.get(account.name) || [])
      .filter((m) => m.sequence_id > after && (!topic || m.topic === topic))
      .slice(0, count);
    return app.ok({ status: 1, new_messages: messages, server_time: Date.now() });
  });

  app.route('POST', '/message/draft', (req) => {
    const account = app.auth.token(req);
    if (String(req.headers.user_name || '').toLowerCase() !== account.name) {
      return app.fail(401, { status: 0, message: 'user_name does not match the token' });
    }
    const messages = bodyOf(req).messages;
    if (!Array.isArray(messages)) return app.fail(400, { status: 0, message: 'messages missing' });
    if (!s().drafts.has(account.name)) s().drafts.set(account.name, new Map());
    for (const d of messages) s().drafts.get(account.name).set(d.uuid, { uuid: d.uuid, topic: d.topic, payload: d.payload });
    return app.ok({ status: 1 });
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
    return app.ok({ status: 1, server_time });
  });

  app.route('GET', '/message/sync_read/:account/server_time/:ms', (req) => {
    const { account, refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    const since = Number(req.params.ms);
    const topics = s().reads.filter((r) => r.account === account.name && r.server_time > since).map((r) => r.topic);
    return app.ok({ status: 1, topics, server_time: Date.now() });
  });

  app.route('GET', '/message/get_personal_read/:account/reader/:reader', (req) => {
    const { refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    const topic = req.headers.topic;
    const reader = String(req.params.reader).toLowerCase();
    const last = s().reads.filter((r) => r.account === reader && r.topic?.topic === topic).at(-1);
    return app.ok({ status: 1, topic, reader, read: last ? last.topic : null });
  });

  app.route('GET', '/message/get_chatroom_read/:account', (req) => {
    const { refused } = owner(app, req, req.params.account);
    if (refused) return refused;
    const topic = req.headers.topic;
    const readers = s().reads.filter((r) => r.topic?.topic === topic).map((r) => ({ reader: r.account, ...r.topic }));
    return app.ok({ status: 1, topic, reads: readers });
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
  app.control('message.deliver', ({ account, ...message }) => deliver(s(), String(account).toLowerCase(), {
    uuid: randomUUID(), ...message,
  }));
  app.control('message.state', () => ({
    sent: s().sent,
    drafts: Object.fromEntries([...s().drafts].map(([k, v]) => [k, [...v.values()]])),
    ttls: Object.fromEntries(s().ttls),
    reads: s().reads,
    schedules: Object.fromEntries(s().schedules),
  }));
}
