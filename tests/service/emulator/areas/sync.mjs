// The message service's own lists: delete-for-me and cleared rooms that keep an account's devices
// in step, broadcasts to the members of a tag, and reminders (scheduled messages are the schedule
// area's). Every call carries the bearer login token of the account that its path
// names (by user id or by account name); another account's token is refused with 401.
import { randomUUID } from 'node:crypto';

const DAY_MS = 24 * 60 * 60 * 1000;

function areaState(app) {
  if (!app.state.sync) {
    app.state.sync = {
      removals: [], // {removeId, account, chatroomName, globalId: [...]}
      removedMessages: [], // {id, account, global_id}: one per removed global id
      nextRemovedMessageId: 1,
      clearedRooms: [], // {removeId, account, chatroomName, periodMs}
      nextRemoveId: 1,
      broadcasts: [], // {account, userId, userName, payload, messages}
      reminders: new Map(), // id -> {id, account, topic, messageId, createTime, every, limit, self, version}
    };
  }
  return app.state.sync;
}

function bodyOf(req) {
  return req.json && typeof req.json === 'object' && !Array.isArray(req.json) ? req.json : {};
}

// The local day (by a whole-hour offset) that holds a moment, as the milliseconds of its start.
function dayOf(ms, offsetHours) {
  const shift = offsetHours * 60 * 60 * 1000;
  return Math.floor((ms + shift) / DAY_MS) * DAY_MS - shift;
}

function monthOf(ms, offsetHours) {
  const shift = offsetHours * 60 * 60 * 1000;
  const d = new Date(ms + shift);
  return Date.UTC(d.getUTCFullYear(), d.getUTCMonth(), 1) - shift;
}

// How many of the moments fall on each day of the month that holds the queried time.
function monthOverview(moments, q) {
  const month = monthOf(q.time, q.offset);
  const days = {};
  for (const ms of moments) {
    if (monthOf(ms, q.offset) !== month) continue;
    const day = dayOf(ms, q.offset);
    days[day] = (days[day] || 0) + 1;
  }
  return Object.entries(days).map(([day, count]) => ({ time: Number(day), count }));
}

function numberParam(value, name) {
  if (value === undefined) return { value: undefined };
  const n = Number(value);
  if (!Number.isFinite(n)) return { error: `${name} is not a number` };
  return { value: n };
}

export function register(app) {
  const s = () => areaState(app);

  const byUserId = (req) => {
    const account = app.auth.token(req);
    if (String(account.userId) !== req.params.userId) {
      return { refused: app.fail(401, { status: 0, message: 'token does not belong to this user' }) };
    }
    return { account };
  };
  const byName = (req) => {
    const account = app.auth.token(req);
    if (account.name !== String(req.params.account).toLowerCase()) {
      return { refused: app.fail(401, { status: 0, message: 'token does not belong to this account' }) };
    }
    return { account };
  };
  // A listing's "time" and "offset" query values.
  const timeQuery = (req) => {
    const time = numberParam(req.query.time, 'time');
    const offset = numberParam(req.query.offset, 'offset');
    if (time.error || offset.error) return { refused: app.fail(400, { status: 0, message: time.error || offset.error }) };
    if (time.value === undefined) return { refused: app.fail(400, { status: 0, message: 'time missing' }) };
    return { time: time.value, offset: offset.value ?? 0 };
  };

  // --- Delete-sync ---
  app.route('POST', '/message/v2/remove/:userId/:chatroom/message', (req) => {
    const { account, refused } = byUserId(req);
    if (refused) return refused;
    const { globalId } = bodyOf(req);
    if (globalId !== undefined && !Array.isArray(globalId)) return app.fail(400, { status: 0, message: 'globalId is not a list' });
    const entry = { removeId: s().nextRemoveId++, account: account.name, chatroomName: req.params.chatroom, globalId: globalId ?? [] };
    s().removals.push(entry);
    for (const id of entry.globalId) {
      s().removedMessages.push({ id: s().nextRemovedMessageId++, account: account.name, global_id: id });
    }
    return app.ok({ status: 1, removeId: entry.removeId });
  });

  app.route('POST', '/message/v2/remove/:userId/chatroom/:periodMs', (req) => {
    const { account, refused } = byUserId(req);
    if (refused) return refused;
    if (!/^[0-9]+$/.test(req.params.periodMs)) return app.fail(400, { status: 0, message: 'period is not a number' });
    const { chatroomName } = bodyOf(req);
    if (chatroomName !== undefined && !Array.isArray(chatroomName)) return app.fail(400, { status: 0, message: 'chatroomName is not a list' });
    const periodMs = Number(req.params.periodMs);
    const removeIds = (chatroomName ?? []).map((name) => {
      const entry = { removeId: s().nextRemoveId++, account: account.name, chatroomName: name, periodMs };
      s().clearedRooms.push(entry);
      return entry.removeId;
    });
    return app.ok({ status: 1, removeIds });
  });

  // The server time of a delivered message, or 0 when no box holds it.
  const serverTimeOf = (globalId) => {
    for (const box of app.state.message?.boxes?.values() ?? []) {
      for (const topic of box.topics.values()) {
        const found = topic.messages.find((m) => m.global_id === globalId);
        if (found) return found.server_time;
      }
    }
    return 0;
  };
  // The service's list entries, ids ascending, after the cursor and at most "limit" of them.
  const listing = (replyKey, entriesOf) => (req) => {
    const { account, refused } = byUserId(req);
    if (refused) return refused;
    if (!/^[0-9]+$/.test(req.params.removeId)) return app.fail(400, { status: 0, message: 'remove id is not a number' });
    const limit = numberParam(req.query.limit, 'limit');
    if (limit.error) return app.fail(400, { status: 0, message: limit.error });
    const after = Number(req.params.removeId);
    const own = entriesOf(account).filter((e) => e.id > after).sort((a, b) => a.id - b.id);
    return app.ok({ status: 1, [replyKey]: limit.value === undefined ? own : own.slice(0, limit.value) });
  };
  app.route('GET', '/message/v2/remove/:userId/removelist/:removeId', listing('removeMessageList', (account) =>
    s().removedMessages.filter((e) => e.account === account.name)
      .map((e) => ({ id: e.id, global_id: e.global_id, server_time: serverTimeOf(e.global_id), is_deleted: true }))));
  app.route('GET', '/message/v2/remove/:userId/chatroomlist/:removeId', listing('removeChatroomList', (account) =>
    s().clearedRooms.filter((e) => e.account === account.name)
      .map((e) => ({ id: e.removeId, chatroom_name: e.chatroomName, time_after: e.periodMs }))));

  // --- Broadcast ---
  app.route('POST', '/message/v2/information/:userId/broadcast', (req) => {
    const { account, refused } = byUserId(req);
    if (refused) return refused;
    const { userId, userName, payload, messages } = bodyOf(req);
    if (!Array.isArray(messages) || typeof payload !== 'string') {
      return app.fail(400, { status: 0, message: 'payload and messages are required' });
    }
    s().broadcasts.push({ account: account.name, userId, userName, payload, messages });
    // The one payload goes to every entry's box as an ordinary message from the sender: a person's
    // own box, or every other member of a group the sender is in, addressed to the entry's
    // "receiver" (a person's name, "*" for a whole group).
    let parsed = null;
    try { parsed = JSON.parse(payload); } catch { /* delivered as it came */ }
    const type = parsed?.type;
    for (const entry of messages) {
      const topic = typeof entry?.topic === 'string' ? entry.topic : '';
      let receivers = [];
      let m = /^user\/([^/]+)\/MessageBox$/.exec(topic);
      if (m && app.account(m[1])) receivers = [String(m[1]).toLowerCase()];
      m = /^chatroom\/([0-9]+)\/MessageBox$/.exec(topic);
      const group = m ? app.state.groups?.groups?.get(m[1]) : undefined;
      if (group?.members.has(account.name)) receivers = [...group.members.keys()].filter((name) => name !== account.name);
      const addressed = parsed && typeof parsed === 'object' && typeof entry.receiver === 'string'
        ? JSON.stringify({ ...parsed, receiver: entry.receiver }) : payload;
      for (const name of receivers) {
        app.command('message.deliver', { account: name, topic, type, sender: account.name, payload: addressed });
      }
    }
    return app.ok({ status: 1, count: messages.length });
  });

  // --- Reminders ---
  // A reminder belongs to the day of its last reminding time (createTime + limit x every).
  const endOf = (r) => r.createTime + (r.limit ?? 1) * (r.every ?? 0);
  const remindersOf = (account) => [...s().reminders.values()].filter((r) => r.account === account.name)
    .sort((a, b) => endOf(a) - endOf(b));
  const shownReminder = ({ account: _, fired: __, ...rest }) => rest;

  // Who hears a reminder: the account that set it ("self" 1), or the person its one-to-one topic
  // names, or every other member of the group its topic names ("self" 0). Each hears it on the
  // topic the receiver reads it from: a person's own box, or the group's.
  const reminderReceivers = (reminder) => {
    if (reminder.self === 1) return [{ name: reminder.account, topic: `user/${reminder.account}/MessageBox` }];
    let m = /^user\/([^/]+)\/MessageBox$/.exec(reminder.topic);
    if (m) {
      const name = String(m[1]).toLowerCase();
      return app.account(name) ? [{ name, topic: `user/${name}/MessageBox` }] : [];
    }
    m = /^chatroom\/([0-9]+)\/MessageBox$/.exec(reminder.topic);
    const group = m ? app.state.groups?.groups?.get(m[1]) : null;
    if (!group || !group.members.has(reminder.account)) return [];
    return [...group.members.keys()].filter((name) => name !== reminder.account)
      .map((name) => ({ name, topic: reminder.topic }));
  };

  // A reminder fires `limit` times, `every` milliseconds apart from its creation, unless deleted
  // before: each time an unencrypted envelope of type 400 from the account that set it. Due times
  // are read on the service's clock for timed work (the schedule area's, which a test may move).
  const fire = (reminder) => {
    const messageId = Number(reminder.messageId);
    const payload = { type: 400, user_id: reminder.account, topic: reminder.topic, self: reminder.self };
    if (Number.isSafeInteger(messageId)) payload.messageId = messageId;
    const receivers = reminderReceivers(reminder);
    app.log(`reminder ${reminder.id} fires (${reminder.fired} of ${reminder.limit}) for ${receivers.map((r) => r.name).join(', ') || 'nobody'}`);
    for (const { name, topic } of receivers) {
      app.command('message.deliver', {
        account: name, topic, type: 400, sender: reminder.account, payload: JSON.stringify(payload),
      });
    }
  };
  const serviceNow = () => Date.now() + (app.state.schedule?.clockShiftMs ?? 0);
  setInterval(() => {
    for (const reminder of s().reminders.values()) {
      while (reminder.fired < reminder.limit && reminder.createTime + (reminder.fired + 1) * reminder.every <= serviceNow()) {
        reminder.fired += 1;
        fire(reminder);
      }
    }
  }, 200).unref?.();

  // Reminding the others of a group needs the right: its owner and admins have it, and every
  // member when the group's admin level has bit 8 (256).
  const mayRemindOthers = (account, topic) => {
    const m = /^chatroom\/([0-9]+)\/MessageBox$/.exec(topic);
    if (!m) return true;
    const group = app.state.groups?.groups?.get(m[1]);
    if (!group || !group.members.has(account)) return false;
    if ((Number(group.adminLevel) & 256) !== 0) return true;
    return group.root === account || group.members.get(account)?.position === 9 || group.members.get(account)?.position === 11;
  };

  app.route('POST', '/message/reminder/:account', (req) => {
    const { account, refused } = byName(req);
    if (refused) return refused;
    const { topic, messageId, every, limit, self, version } = bodyOf(req);
    if (typeof topic !== 'string' || (typeof messageId !== 'string' && !Number.isSafeInteger(messageId))) {
      return app.fail(400, { status: 0, message: 'topic and messageId are required' });
    }
    if (self !== 0 && self !== 1) return app.fail(400, { status: 0, message: 'self must be 0 or 1' });
    if (version !== 2) return app.fail(400, { status: 0, message: 'unsupported version' });
    if (!Number.isSafeInteger(every) || every <= 0 || !Number.isSafeInteger(limit) || limit < 1) {
      return app.fail(400, { status: 0, message: 'every and limit must be positive integers' });
    }
    if (self === 0 && !mayRemindOthers(account.name, topic)) return app.ok({ status: 31 });
    const reminder = {
      id: randomUUID(), account: account.name, topic, messageId: String(messageId), every, limit,
      self, version, createTime: Date.now(),
    };
    s().reminders.set(reminder.id, { ...reminder, fired: 0 });
    return app.ok({ status: 1, data: shownReminder(reminder) });
  });

  // The days of the queried month that hold reminders, each as the millisecond of its start.
  app.route('GET', '/message/reminder/:account/overview', (req) => {
    const { account, refused } = byName(req);
    if (refused) return refused;
    const q = timeQuery(req);
    if (q.refused) return q.refused;
    const days = monthOverview(remindersOf(account).map(endOf), q).map((d) => d.time);
    return app.ok({ status: 1, data: days.sort((a, b) => a - b) });
  });

  app.route('GET', '/message/reminder/:account', (req) => {
    const { account, refused } = byName(req);
    if (refused) return refused;
    const q = timeQuery(req);
    if (q.refused) return q.refused;
    const day = dayOf(q.time, q.offset);
    const data = remindersOf(account).filter((r) => dayOf(endOf(r), q.offset) === day).map(shownReminder);
    return app.ok({ status: 1, data });
  });

  app.route('DELETE', '/message/reminder/:account', (req) => {
    const { account, refused } = byName(req);
    if (refused) return refused;
    const reminder = s().reminders.get(req.query.id);
    if (!reminder || reminder.account !== account.name) return app.fail(404, { status: 0, message: 'no such reminder' });
    s().reminders.delete(req.query.id);
    return app.ok({ status: 1 });
  });

  // --- Test commands ---
  // Seeds a reminder that does not fire: {account, topic, messageId, createTime?, every?, limit?,
  // self?}.
  app.control('sync.addReminder', ({ account, ...fields }) => {
    const reminder = {
      id: randomUUID(), every: 60000, limit: 1, self: 0, version: 2, createTime: Date.now(), ...fields,
      account: String(account).toLowerCase(),
    };
    reminder.fired = reminder.limit;
    s().reminders.set(reminder.id, reminder);
    return shownReminder(reminder);
  });
  app.control('sync.state', () => ({
    removals: s().removals,
    removedMessages: s().removedMessages,
    clearedRooms: s().clearedRooms,
    broadcasts: s().broadcasts,
    reminders: [...s().reminders.values()].map(shownReminder),
  }));
}
