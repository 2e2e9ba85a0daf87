// The kanban service's model, shared by its two area modules (areas/board.mjs: kanbans, viewers,
// lists and labels; areas/boardcards.mjs: cards, the archive, comments, checklists and files): one
// kanban per chat room with its lists ("boards"), labels ("tags"), viewers, favourites, read marks
// and activity log, and the cards of the lists with comments ("replies"), checklist items and
// files. Calls under "/message/v2/kanban/<user id>/" carry the bearer login token of that user
// (another user's token is refused with 401); the newer card service under "/api/v5/kanban/card/"
// takes signed headers and the account's JWT instead. Malformed requests get 400; a missing kanban,
// list, card or a missing right is a reply whose status is not 1.

export const LOG_PAGE = 20;
export const CARD_PAGE = 20;
export const ARCHIVE_PAGE = 20;
export const POSITION_STEP = 65536;

export const NO_KANBAN = { status: 2, message: 'no such kanban' };
export const NO_ACCESS = { status: 3, message: 'no access to this kanban' };
export const NO_BOARD = { status: 4, message: 'no such board' };
export const NO_CARD = { status: 5, message: 'no such card' };
export const NO_TAG = { status: 6, message: 'no such tag' };
export const NO_REPLY = { status: 7, message: 'no such reply' };
export const NO_ITEM = { status: 8, message: 'no such checklist item' };

function areaState(app) {
  if (!app.state.board) {
    app.state.board = {
      kanbans: new Map(), // kanbanId -> kanban
      cards: new Map(), // cardId -> card
      favorites: new Map(), // userId -> Set of kanbanIds
      reads: [], // {userId, kanbanId, readType, time}
      shares: [], // {userId, kanbanId, cardId, topic, kanbanTitle}
      presigned: new Map(), // objectId -> userId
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
  const canSee = (kanban, userId) => kanban.ownerId === userId || kanban.viewers.has(userId);
  const canEdit = (kanban, userId) => kanban.ownerId === userId || kanban.viewers.get(userId) === 1;

  function log(kanban, userId, action, extra = {}) {
    kanban.log.push({ logId: newId(), kanbanId: kanban.kanbanId, userId, action, time: Date.now(), ...extra });
  }

  function kanbanView(kanban, userId) {
    const boards = [...kanban.boards.values()].sort((a, b) => a.position - b.position).map((b) => ({
      ...b,
      cards: cardsOf(kanban, b.boardId).map((c) => c.cardId),
    }));
    return {
      kanbanId: kanban.kanbanId,
      roomId: kanban.roomId,
      title: kanban.title,
      background: kanban.background,
      coverObject: kanban.coverObject,
      ownerId: kanban.ownerId,
      favorite: s().favorites.get(userId)?.has(kanban.kanbanId) ? 1 : 0,
      boards,
      tags: [...kanban.tags.values()],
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
    };
  }

  function createKanban(owner, roomId, title) {
    const kanban = {
      kanbanId: newId(), roomId, title: title ?? `Kanban ${roomId}`, background: 0, coverObject: '',
      ownerId: owner.userId, viewers: new Map(), boards: new Map(), tags: new Map(), log: [],
    };
    s().kanbans.set(kanban.kanbanId, kanban);
    log(kanban, owner.userId, 'create');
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
      creatorId: userId, createTime: Date.now(), needCalendarMessage: fields.needCalendarMessage ?? null,
    };
    for (const [i, itemTitle] of (fields.checklistItemTitles ?? []).entries()) {
      card.checklist.push({ itemId: newId(), title: itemTitle, checked: 0, position: i + 1 });
    }
    s().cards.set(card.cardId, card);
    return card;
  }

  // Runs a handler for the user id of the path, whose token it must carry; parameter faults give 400.
  function byUser(handler) {
    return (req) => {
      const account = app.auth.token(req);
      if (String(account.userId) !== req.params.userId) {
        return app.fail(401, { status: 0, message: 'token does not belong to this user' });
      }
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
    s, newId, canSee, canEdit, log, kanbanView, cardsOf, cardView, createKanban, createBoard, createCard,
    byUser, byCardService, kanbanFor, cardFor, boardFor, route,
  };
}
