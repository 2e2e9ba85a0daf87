// The kanban service's model, shared by its two area modules (areas/board.mjs: kanbans, viewers,
// lists and labels; areas/boardcards.mjs: cards, the archive, comments, checklists and files): one
// kanban per chat room with its lists ("boards"), labels ("tags"), viewers, favourites, read marks
// and activity log, and the cards of the lists with comments ("replies"), checklist items and
// files. Calls under "/message/v2/kanban/<user id>/" carry the bearer login token of that user
// (another user's token is refused with 401); the newer card service under "/api/v5/kanban/card/"
// takes signed headers and the account's JWT instead. Malformed requests get 400; a missing kanban,
// list, card or a missing right is a reply whose status is not 1, with a "message".
//
// The members of a kanban's room see and edit it: both users of a one-to-one room "a-b", the
// members of a group the groups area (or the anonymous-room area) knows; a room id of any other
// form (the tests' made-up rooms) has the account that made the kanban as its only member. Viewers
// see it and edit it with their edit right. Every change stamps the kanban's "lastLogTime" from one
// strictly increasing clock, may add an activity-log entry and pushes a kanban event with the same
// time stamp on the open user sockets of the members and viewers.
import { publish, senderOf } from '../areas/message.mjs';

export const LOG_PAGE = 20;
export const CARD_PAGE = 200;
export const ARCHIVE_PAGE = 200;
export const POSITION_STEP = 65536;

// Kinds of the activity log's entries where the client's texts tell what they stand for (its
// kanban panel shows 0, 2-5, 7-17, 19, 21-26). Changes it has no text for are logged with the
// kinds it never shows (1, 6, 18, 20, above 26), so that no entry reads as another change: the
// viewers invited (the account names in the value) and removed (their ids), a label edited, labels
// put on or taken off a card, a checklist item added and a card shared.
export const LOG = Object.freeze({
  renamedKanban: 3,
  changedBackground: 4,
  addedLabel: 15,
  deletedLabel: 16,
  removedViewers: 6,
  changedLabels: 18,
  invitedViewers: 20,
  changedCover: 21,
  removedCover: 22,
  addedChecklistItem: 1,
  sharedCard: 27,
});

export const NO_KANBAN = { status: 2, message: 'no such kanban' };
export const NO_ACCESS = { status: 3, message: 'no access to this kanban' };
export const NO_BOARD = { status: 4, message: 'no such board' };
export const NO_CARD = { status: 5, message: 'no such card' };
export const CARD_GONE = { status: 800, message: 'the card has been deleted' };
export const NO_TAG = { status: 6, message: 'no such tag' };
export const NO_REPLY = { status: 7, message: 'no such reply' };
export const NO_ITEM = { status: 8, message: 'no such checklist item' };
export const NO_ROOM = { status: 10, message: 'not a member of this room' };

function areaState(app) {
  if (!app.state.board) {
    app.state.board = {
      kanbans: new Map(), // kanbanId -> kanban
      cards: new Map(), // cardId -> card
      favorites: new Map(), // userId -> Set of kanbanIds
      reads: [], // {userId, kanbanId, readType, time}
      shares: [], // {userId, kanbanId, cardId, topic, kanbanTitle}
      presigned: new Map(), // objectId -> userId
      refusals: new Map(), // 'METHOD /tail' -> {status, message}: the next such call is refused
      events: [], // every kanban event pushed, with the user ids it went to
      lastStamp: 0,
      nextId: 1,
    };
  }
  return app.state.board;
}

export class BadRequest extends Error {}

// A number from a JSON body or a query text; undefined when absent, 400 when not a number.
export function num(value, name, { required = true } = {}) {
  if (value === undefined || value === null || value === '') {
    if (required) throw new BadRequest(`${name} missing`);
    return undefined;
  }
  const n = typeof value === 'number' ? value : (typeof value === 'string' && /^-?[0-9]+(\.[0-9]+)?$/.test(value) ? Number(value) : NaN);
  if (!Number.isFinite(n)) throw new BadRequest(`${name} is not a number`);
  return n;
}

export function text(value, name, { required = true } = {}) {
  if (value === undefined || value === null) {
    if (required) throw new BadRequest(`${name} missing`);
    return undefined;
  }
  if (typeof value !== 'string') throw new BadRequest(`${name} is not a text`);
  return value;
}

export function numbers(value, name, { required = true } = {}) {
  if (value === undefined || value === null) {
    if (required) throw new BadRequest(`${name} missing`);
    return undefined;
  }
  if (!Array.isArray(value) || !value.every((v) => typeof v === 'number')) throw new BadRequest(`${name} is not a list of numbers`);
  return value;
}

export function flag(value, name) {
  const n = num(value, name);
  if (n !== 0 && n !== 1) throw new BadRequest(`${name} must be 0 or 1`);
  return n;
}

export function bodyOf(req) {
  return req.json && typeof req.json === 'object' && !Array.isArray(req.json) ? req.json : {};
}

// What both modules work with: the area's state and ids, the rights, the views, the look-ups and
// the routes under the user's path.
export function kanbanModel(app) {
  const s = () => areaState(app);
  const newId = () => s().nextId++;

  // --- Who may do what ---
  const accountById = (userId) => [...app.state.accounts.values()].find((a) => a.userId === userId) ?? null;

  // The account names of a group or anonymous room the emulator knows; null when it knows none.
  function groupMembers(roomId) {
    const group = app.state.groups?.groups?.get(roomId);
    if (group) return [...group.members.keys()];
    const room = app.state.chatroom?.rooms?.get(Number(roomId));
    return room ? [...room.members.keys()] : null;
  }

  // The user ids of the room's members (see the top of the file).
  function memberIds(kanban) {
    const roomId = String(kanban.roomId);
    const pair = /^([0-9]+)-([0-9]+)$/.exec(roomId);
    if (pair) return new Set([Number(pair[1]), Number(pair[2])]);
    const names = /^[0-9]+$/.test(roomId) ? groupMembers(roomId) : null;
    if (names) return new Set(names.map((n) => app.account(n)?.userId).filter((id) => id !== undefined && id !== null));
    return new Set([kanban.ownerId]);
  }
  const isMember = (kanban, userId) => memberIds(kanban).has(userId);
  const canSee = (kanban, userId) => isMember(kanban, userId) || kanban.viewers.has(userId);
  const canEdit = (kanban, userId) => isMember(kanban, userId) || kanban.viewers.get(userId) === 1;
  // Who may start the kanban of a room that has none yet.
  function mayStart(roomId, userId) {
    const pair = /^([0-9]+)-([0-9]+)$/.exec(roomId);
    if (pair) return Number(pair[1]) === userId || Number(pair[2]) === userId;
    const names = /^[0-9]+$/.test(roomId) ? groupMembers(roomId) : null;
    if (names) return names.some((n) => app.account(n)?.userId === userId);
    return true;
  }
  // A room that exists for the user: a one-to-one pair naming them, or a group they belong to.
  function isOwnRoom(roomId, userId) {
    const pair = /^([0-9]+)-([0-9]+)$/.exec(roomId);
    if (pair) return Number(pair[1]) === userId || Number(pair[2]) === userId;
    const names = /^[0-9]+$/.test(roomId) ? groupMembers(roomId) : null;
    return !!names && names.some((n) => app.account(n)?.userId === userId);
  }

  // --- Changes: the clock, the activity log, the events and the room's messages ---
  // Strictly increasing, in milliseconds since 1970; it runs ahead of the wall clock during a burst
  // of changes, so read marks take their time from it too.
  function stamp() {
    s().lastStamp = Math.max(Date.now(), s().lastStamp + 1);
    return s().lastStamp;
  }

  // One change of a kanban: a new "lastLogTime"; with `actionType` an activity-log entry about the
  // card and list given; with `type` a kanban event carrying `event`'s fields.
  // cardTitle: the title the entry names, when not the card's own (a rename names the old one).
  function change(kanban, userId, { actionType, card, cardTitle, board, value, type, event = {} } = {}) {
    const time = stamp();
    kanban.lastLogTime = time;
    if (actionType !== undefined) {
      const account = accountById(userId);
      const list = board ?? (card ? kanban.boards.get(card.boardId) : undefined);
      kanban.log.push({
        id: newId(), kanbanId: kanban.kanbanId, userId, userName: account?.name ?? null,
        cardId: card?.cardId ?? null, cardTitle: cardTitle ?? card?.title ?? null, boardId: list?.boardId ?? null,
        boardTitle: list?.title ?? null, createTime: time, actionType,
        actionValue: value === undefined || value === null ? null : String(value), customId: account?.customId ?? null,
      });
    }
    if (type !== undefined) notify(kanban, type, time, event);
    return time;
  }

  // The kanban event on every open user socket of the room's members and the viewers.
  function notify(kanban, type, timestamp, fields) {
    const payload = { remoteControlType: type, timestamp, kanbanId: kanban.kanbanId, ...fields };
    const to = [...new Set([...memberIds(kanban), ...kanban.viewers.keys()])];
    for (const id of to) {
      const account = accountById(id);
      if (account) app.userSocket?.emit(account.name, '/kanban', { payload });
    }
    s().events.push({ payload, to });
  }

  // A kanban message (kinds 900 to 909) from the acting account into a chat: a group's room topic,
  // or in a one-to-one room the other user's message box; published as the account's own message.
  function chat(kanban, userId, kind, fields, topics) {
    const actor = accountById(userId);
    if (!actor) return;
    const payload = JSON.stringify({ kanbanId: kanban.kanbanId, kanbanTitle: kanban.title, roomId: kanban.roomId, ...fields });
    let targets = topics;
    if (!targets) {
      const roomId = String(kanban.roomId);
      if (/^[0-9]+-[0-9]+$/.test(roomId)) {
        targets = [...memberIds(kanban)].filter((id) => id !== userId).map(accountById).filter(Boolean)
          .map((a) => `user/${a.name}/MessageBox`);
      } else if (/^[0-9]+$/.test(roomId)) {
        const anonymous = app.state.groups?.groups?.get(roomId)?.anonymous || (!app.state.groups?.groups?.has(roomId) && app.state.chatroom?.rooms?.has(Number(roomId)));
        targets = [`${anonymous ? 'anonymous' : 'chatroom'}/${roomId}/MessageBox`];
      } else {
        targets = [];
      }
    }
    for (const topic of targets) publish(app, actor.name, { topic, type: kind, payload: noticeEnvelope(actor, topic, kind, payload) });
  }

  // A notice travels as any chat message does: an envelope naming its sender and receivers, its
  // fields as the content (Base64, hash type 7: the service made it, so no member's key seals it).
  function noticeEnvelope(actor, topic, kind, fields) {
    const now = String(Date.now());
    const direct = /^user\/([^/]+)\/MessageBox$/.exec(topic);
    return JSON.stringify({
      type: kind, user_id: senderOf(app, actor.name, topic), display_name: actor.displayName ?? actor.name,
      receiver: direct ? direct[1] : '*', hash_type: 7, hash_id: 0, hash_content_key: '',
      hash_content: Buffer.from(fields, 'utf8').toString('base64'), id: Math.floor(Math.random() * 1000),
      time: now, send_time: now, uuid: 'kanban_notice',
    });
  }

  // The card's fields as a kanban message carries them.
  function cardMessage(card, board) {
    return {
      cardId: card.cardId, cardTitle: card.title, title: card.title, boardTitle: board?.title ?? null,
      createTime: card.createTime, modifyTime: card.modifyTime ?? card.createTime, expire: card.expire,
      delegates: card.delegates.map((id) => accountById(id)?.name ?? String(id)).join(','),
    };
  }

  function viewerView(userId) {
    const account = accountById(userId);
    const entry = { userId, userName: account?.name ?? null };
    if (account?.customId !== undefined) entry.customId = account.customId;
    return entry;
  }

  const lastRead = (kanban, userId, readType) => s().reads
    .filter((r) => r.userId === userId && r.kanbanId === kanban.kanbanId && r.readType === readType)
    .reduce((latest, r) => Math.max(latest, r.time), 0) || null;

  // The kanban information as one user reads it.
  function kanbanView(kanban, userId) {
    const live = cardsOf(kanban);
    const board = [...kanban.boards.values()].sort((a, b) => a.position - b.position).map((b) => ({
      boardId: b.boardId, position: b.position, title: b.title, cardCount: cardsOf(kanban, b.boardId).length,
    }));
    return {
      kanbanId: kanban.kanbanId,
      background: kanban.background,
      coverObject: kanban.coverObject === '' ? null : kanban.coverObject,
      title: kanban.title,
      cardCount: live.length,
      expireCardCount: live.filter((c) => c.expire > 0).length,
      lastLogTime: kanban.lastLogTime,
      readTime: lastRead(kanban, userId, 0),
      readLogTime: lastRead(kanban, userId, 1),
      favorite: s().favorites.get(userId)?.has(kanban.kanbanId) ? 1 : 0,
      board,
      viewer: [...kanban.viewers.keys()].map(viewerView),
      roomId: kanban.roomId,
    };
  }

  function cardsOf(kanban, boardId, { archived = false } = {}) {
    return [...s().cards.values()]
      .filter((c) => c.kanbanId === kanban.kanbanId && (boardId === undefined || c.boardId === boardId) && c.archived === archived)
      .sort((a, b) => a.position - b.position);
  }

  function cardView(card) {
    const { access, ...fields } = card;
    return {
      ...fields,
      replies: card.replies.map((r) => ({ ...r })),
      checklist: [...card.checklist].sort((a, b) => a.position - b.position),
      // The counts a list's card row is measured by, as the service sends them with every card.
      checklistCount: { total: card.checklist.length, checked: card.checklist.filter((i) => i.checked === 1).length },
    };
  }

  // A kanban the service opens for a room has no title of its own: clients name it by the room.
  function createKanban(owner, roomId, title) {
    const kanban = {
      kanbanId: newId(), roomId, title: title ?? '', background: 0, coverObject: '',
      ownerId: owner.userId, viewers: new Map(), boards: new Map(), tags: new Map(), log: [], lastLogTime: 0,
    };
    s().kanbans.set(kanban.kanbanId, kanban);
    change(kanban, owner.userId, { actionType: 0 });
    return kanban;
  }

  function createBoard(kanban, title, position) {
    const last = Math.max(0, ...[...kanban.boards.values()].map((b) => b.position));
    const board = { boardId: newId(), kanbanId: kanban.kanbanId, title, position: position ?? last + 1, sortBy: 0 };
    kanban.boards.set(board.boardId, board);
    return board;
  }

  function createCard(kanban, boardId, userId, fields) {
    const last = Math.max(0, ...cardsOf(kanban, boardId).map((c) => c.position));
    const card = {
      cardId: newId(), kanbanId: kanban.kanbanId, boardId, title: fields.title, color: fields.color ?? 0,
      payload: fields.payload ?? '', position: fields.position ?? last + POSITION_STEP, expire: fields.expire ?? 0,
      delegates: fields.delegates ?? [], files: fields.files ?? [], tagIds: fields.tagIds ?? [],
      coverObject: fields.coverObject ?? '', checklist: [], replies: [], archived: false, archiveTime: 0,
      access: fields.access ?? {},
      creatorId: userId, createTime: Date.now(), modifyTime: Date.now(), needCalendarMessage: fields.needCalendarMessage ?? null,
    };
    for (const [i, itemTitle] of (fields.checklistItemTitles ?? []).entries()) {
      card.checklist.push({ itemId: newId(), title: itemTitle, checked: 0, position: i + 1 });
    }
    s().cards.set(card.cardId, card);
    return card;
  }

  // A refusal set up by `board.refuseNext` for this call, taken once: the call changes nothing.
  function refusal(req) {
    const tail = req.path.replace(/^\/message\/v2\/kanban\/[^/]+/, '').replace(/^\/api\/v5\/kanban\/card/, '/card');
    const key = `${req.method} ${tail}`;
    const refused = s().refusals.get(key);
    if (!refused) return null;
    s().refusals.delete(key);
    return app.ok(refused);
  }

  // Runs a handler for the user id of the path, whose token it must carry; parameter faults give 400.
  function byUser(handler) {
    return (req) => {
      const account = app.auth.token(req);
      if (String(account.userId) !== req.params.userId) {
        return app.fail(401, { status: 0, message: 'token does not belong to this user' });
      }
      const refused = refusal(req);
      if (refused) return refused;
      try {
        return handler(req, account.userId, account);
      } catch (e) {
        if (e instanceof BadRequest) return app.fail(400, { status: 0, message: e.message });
        throw e;
      }
    };
  }

  // The newer card service: signed headers whose user name is the JWT's account.
  function byCardService(handler) {
    return (req) => {
      const signer = app.auth.signed(req);
      const account = app.auth.jwt(req);
      if (signer !== account.name) return app.fail(401, { status: 0, message: 'x-username does not match the jwt' });
      const refused = refusal(req);
      if (refused) return refused;
      try {
        return handler(req, account.userId, account);
      } catch (e) {
        if (e instanceof BadRequest) return app.fail(400, { status: 0, message: e.message });
        throw e;
      }
    };
  }

  // Looks up the kanban of the parameters and checks the right; answers {kanban} or {reply}.
  function kanbanFor(params, userId, { edit = false, key = 'kanbanId' } = {}) {
    const kanban = s().kanbans.get(num(params[key], key));
    if (!kanban) return { reply: app.ok(NO_KANBAN) };
    if (!canSee(kanban, userId) || (edit && !canEdit(kanban, userId))) return { reply: app.ok(NO_ACCESS) };
    return { kanban };
  }

  function cardFor(kanban, id) {
    const card = s().cards.get(id);
    return card && card.kanbanId === kanban.kanbanId ? card : null;
  }

  function boardFor(kanban, params, key = 'boardId') {
    return kanban.boards.get(num(params[key], key)) ?? null;
  }

  const base = '/message/v2/kanban/:userId';
  const route = (method, tail, handler) => app.route(method, base + tail, byUser(handler));

  return {
    s, newId, stamp, accountById, canSee, canEdit, isMember, mayStart, isOwnRoom, change, chat, cardMessage, viewerView,
    kanbanView,
    cardsOf, cardView, createKanban, createBoard, createCard, byUser, byCardService, kanbanFor, cardFor, boardFor, route,
  };
}
