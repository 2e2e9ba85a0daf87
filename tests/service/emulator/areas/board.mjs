// The kanban service: one kanban per chat room with its lists ("boards"), labels ("tags"),
// viewers, favourites, read marks and activity log, and the cards of the lists with comments
// ("replies"), checklist items and files. Calls under "/message/v2/kanban/<user id>/" carry the
// bearer login token of that user (another user's token is refused with 401); the newer card
// service under "/api/v5/kanban/card/" takes signed headers and the account's JWT instead.
// Malformed requests get 400; a missing kanban, list, card or a missing right is a reply whose
// status is not 1.
import { randomUUID } from 'node:crypto';

const LOG_PAGE = 20;
const CARD_PAGE = 20;
const ARCHIVE_PAGE = 20;
const POSITION_STEP = 65536;

const NO_KANBAN = { status: 2, message: 'no such kanban' };
const NO_ACCESS = { status: 3, message: 'no access to this kanban' };
const NO_BOARD = { status: 4, message: 'no such board' };
const NO_CARD = { status: 5, message: 'no such card' };
const NO_TAG = { status: 6, message: 'no such tag' };
const NO_REPLY = { status: 7, message: 'no such reply' };
const NO_ITEM = { status: 8, message: 'no such checklist item' };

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

class BadRequest extends Error {}

// A number from a JSON body or a query text; undefined when absent, 400 when not a number.
function num(value, name, { required = true } = {}) {
  if (value === undefined || value === null || value === '') {
    if (required) throw new BadRequest(`${name} missing`);
    return undefined;
  }
  const n = typeof value === 'number' ? value : (typeof value === 'string' && /^-?[0-9]+(\.[0-9]+)?$/.test(value) ? Number(value) : NaN);
  if (!Number.isFinite(n)) throw new BadRequest(`${name} is not a number`);
  return n;
}

function text(value, name, { required = true } = {}) {
  if (value === undefined || value === null) {
    if (required) throw new BadRequest(`${name} missing`);
    return undefined;
  }
  if (typeof value !== 'string') throw new BadRequest(`${name} is not a text`);
  return value;
}

function numbers(value, name, { required = true } = {}) {
  if (value === undefined || value === null) {
    if (required) throw new BadRequest(`${name} missing`);
    return undefined;
  }
  if (!Array.isArray(value) || !value.every((v) => typeof v === 'number')) throw new BadRequest(`${name} is not a list of numbers`);
  return value;
}

function flag(value, name) {
  const n = num(value, name);
  if (n !== 0 && n !== 1) throw new BadRequest(`${name} must be 0 or 1`);
  return n;
}

function bodyOf(req) {
  return req.json && typeof req.json === 'object' && !Array.isArray(req.json) ? req.json : {};
}

export function register(app) {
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

  const base = '/message/v2/kanban/:userId';
  const route = (method, tail, handler) => app.route(method, base + tail, byUser(handler));

  // ---------------------------------------------------------------- Kanbans
  route('POST', '/start', (req, userId, account) => {
    const roomId = text(bodyOf(req).roomId, 'roomId');
    let kanban = [...s().kanbans.values()].find((k) => k.roomId === roomId);
    if (!kanban) kanban = createKanban(account, roomId);
    else if (!canSee(kanban, userId)) return app.ok(NO_ACCESS);
    return app.ok({ status: 1, kanban: kanbanView(kanban, userId) });
  });

  route('GET', '/info', (req, userId) => {
    const roomId = text(req.query.roomId, 'roomId');
    const kanban = [...s().kanbans.values()].find((k) => k.roomId === roomId);
    if (!kanban) return app.ok(NO_KANBAN);
    if (!canSee(kanban, userId)) return app.ok(NO_ACCESS);
    return app.ok({ status: 1, kanban: kanbanView(kanban, userId) });
  });

  route('PUT', '/info', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const title = text(body.title, 'title', { required: false });
    const background = num(body.background, 'background', { required: false });
    const coverObject = text(body.coverObject, 'coverObject', { required: false });
    if (title !== undefined) kanban.title = title;
    if (background !== undefined) kanban.background = background;
    if (coverObject !== undefined) kanban.coverObject = coverObject;
    log(kanban, userId, 'edit kanban');
    return app.ok({ status: 1, kanban: kanbanView(kanban, userId) });
  });

  route('GET', '/all', (req, userId) => app.ok({
    status: 1,
    kanbans: [...s().kanbans.values()].filter((k) => canSee(k, userId)).map((k) => kanbanView(k, userId)),
  }));

  route('GET', '/all/simple', (req, userId) => app.ok({
    status: 1,
    kanbans: [...s().kanbans.values()].filter((k) => canSee(k, userId))
      .map((k) => ({ kanbanId: k.kanbanId, roomId: k.roomId, title: k.title, boards: [...k.boards.values()].map((b) => ({ boardId: b.boardId, title: b.title })) })),
  }));

  route('POST', '/default/title', (req) => {
    const roomIds = bodyOf(req).roomIds;
    if (!Array.isArray(roomIds) || !roomIds.every((r) => typeof r === 'string')) throw new BadRequest('roomIds missing');
    return app.ok({
      status: 1,
      titles: roomIds.map((roomId) => ({
        roomId, title: [...s().kanbans.values()].find((k) => k.roomId === roomId)?.title ?? `Kanban ${roomId}`,
      })),
    });
  });

  route('POST', '/read', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId);
    if (reply) return reply;
    const readType = num(body.readType, 'readType');
    if (readType !== 0 && readType !== 1) throw new BadRequest('readType must be 0 or 1');
    s().reads.push({ userId, kanbanId: kanban.kanbanId, readType, time: Date.now() });
    return app.ok({ status: 1 });
  });

  route('POST', '/favorite', (req, userId) => {
    const { kanban, reply } = kanbanFor(bodyOf(req), userId);
    if (reply) return reply;
    if (!s().favorites.has(userId)) s().favorites.set(userId, new Set());
    s().favorites.get(userId).add(kanban.kanbanId);
    return app.ok({ status: 1 });
  });

  route('DELETE', '/favorite', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId);
    if (reply) return reply;
    s().favorites.get(userId)?.delete(kanban.kanbanId);
    return app.ok({ status: 1 });
  });

  route('GET', '/log', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId);
    if (reply) return reply;
    const before = num(req.query.queryLogId, 'queryLogId', { required: false }) ?? Infinity;
    const logs = kanban.log.filter((l) => l.logId < before).sort((a, b) => b.logId - a.logId).slice(0, LOG_PAGE);
    return app.ok({ status: 1, logs });
  });

  const dueView = (c) => ({ cardId: c.cardId, kanbanId: c.kanbanId, boardId: c.boardId, title: c.title, expire: c.expire });
  route('GET', '/kanban/calendar', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId);
    if (reply) return reply;
    return app.ok({ status: 1, cards: cardsOf(kanban).filter((c) => c.expire > 0).map(dueView) });
  });

  route('GET', '/calendar', (req, userId) => app.ok({
    status: 1,
    cards: [...s().kanbans.values()].filter((k) => canSee(k, userId))
      .flatMap((k) => cardsOf(k)).filter((c) => c.expire > 0).map(dueView),
  }));

  // ---------------------------------------------------------------- Viewers
  route('GET', '/share', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId);
    if (reply) return reply;
    return app.ok({
      status: 1,
      ownerId: kanban.ownerId,
      viewers: [...kanban.viewers].map(([viewer, editAuth]) => ({ userId: viewer, editAuth })),
    });
  });

  route('PUT', '/share/invite', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const viewers = numbers(body.viewers, 'viewers');
    const editAuth = flag(body.editAuth, 'editAuth');
    for (const viewer of viewers) if (viewer !== kanban.ownerId) kanban.viewers.set(viewer, editAuth);
    log(kanban, userId, 'invite', { viewers });
    return app.ok({ status: 1 });
  });

  route('PUT', '/share/kick', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId);
    if (reply) return reply;
    if (kanban.ownerId !== userId) return app.ok(NO_ACCESS);
    const viewers = numbers(body.viewers, 'viewers');
    for (const viewer of viewers) kanban.viewers.delete(viewer);
    log(kanban, userId, 'kick', { viewers });
    return app.ok({ status: 1 });
  });

  // ---------------------------------------------------------------- Lists
  function boardFor(kanban, params, key = 'boardId') {
    return kanban.boards.get(num(params[key], key)) ?? null;
  }

  route('POST', '/board', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const board = createBoard(kanban, text(body.title, 'title'), num(body.position, 'position', { required: false }));
    log(kanban, userId, 'create board', { boardId: board.boardId });
    return app.ok({ status: 1, board });
  });

  route('PUT', '/board/title', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const board = boardFor(kanban, body);
    if (!board) return app.ok(NO_BOARD);
    board.title = text(body.title, 'title');
    return app.ok({ status: 1, board });
  });

  route('PUT', '/board/position', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const board = boardFor(kanban, body);
    if (!board) return app.ok(NO_BOARD);
    board.position = num(body.position, 'position');
    return app.ok({ status: 1, board });
  });

  route('DELETE', '/board', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId, { edit: true });
    if (reply) return reply;
    const board = boardFor(kanban, req.query);
    if (!board) return app.ok(NO_BOARD);
    kanban.boards.delete(board.boardId);
    for (const card of [...s().cards.values()]) if (card.boardId === board.boardId) s().cards.delete(card.cardId);
    log(kanban, userId, 'delete board', { boardId: board.boardId });
    return app.ok({ status: 1 });
  });

  route('POST', '/board/sort', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const board = boardFor(kanban, body);
    if (!board) return app.ok(NO_BOARD);
    const sortBy = num(body.sortBy, 'sortBy');
    const order = {
      1: (a, b) => a.createTime - b.createTime || a.cardId - b.cardId,
      2: (a, b) => b.createTime - a.createTime || b.cardId - a.cardId,
      3: (a, b) => a.expire - b.expire || a.cardId - b.cardId,
      4: (a, b) => b.expire - a.expire || b.cardId - a.cardId,
    }[sortBy];
    if (!order) throw new BadRequest('sortBy must be 1 to 4');
    board.sortBy = sortBy;
    cardsOf(kanban, board.boardId).sort(order).forEach((c, i) => { c.position = (i + 1) * POSITION_STEP; });
    return app.ok({ status: 1, cards: cardsOf(kanban, board.boardId).map((c) => c.cardId) });
  });

  route('PUT', '/card/archive/all', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const board = boardFor(kanban, body);
    if (!board) return app.ok(NO_BOARD);
    const now = Date.now();
    const cards = cardsOf(kanban, board.boardId);
    for (const card of cards) Object.assign(card, { archived: true, archiveTime: now });
    return app.ok({ status: 1, archived: cards.map((c) => c.cardId) });
  });

  route('PUT', '/card/position/all', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const source = boardFor(kanban, body, 'sourceBoardId');
    const target = boardFor(kanban, body, 'targetBoardId');
    if (!source || !target) return app.ok(NO_BOARD);
    const last = Math.max(0, ...cardsOf(kanban, target.boardId).map((c) => c.position));
    cardsOf(kanban, source.boardId).forEach((c, i) => { c.boardId = target.boardId; c.position = last + (i + 1) * POSITION_STEP; });
    return app.ok({ status: 1 });
  });

  // ---------------------------------------------------------------- Labels
  route('GET', '/tag', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId);
    if (reply) return reply;
    return app.ok({ status: 1, tags: [...kanban.tags.values()] });
  });

  route('POST', '/tag', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const tag = { tagId: newId(), title: text(body.title, 'title'), color: num(body.color, 'color') };
    kanban.tags.set(tag.tagId, tag);
    return app.ok({ status: 1, tag });
  });

  route('PUT', '/tag', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const tag = kanban.tags.get(num(body.tagId, 'tagId'));
    if (!tag) return app.ok(NO_TAG);
    Object.assign(tag, { title: text(body.title, 'title'), color: num(body.color, 'color') });
    return app.ok({ status: 1, tag });
  });

  route('DELETE', '/tag', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId, { edit: true });
    if (reply) return reply;
    const tagId = num(req.query.tagId, 'tagId');
    if (!kanban.tags.delete(tagId)) return app.ok(NO_TAG);
    for (const card of cardsOf(kanban)) card.tagIds = card.tagIds.filter((t) => t !== tagId);
    return app.ok({ status: 1 });
  });

  // ---------------------------------------------------------------- Cards
  app.route('POST', '/api/v5/kanban/card/list', byCardService((req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId);
    if (reply) return reply;
    const board = boardFor(kanban, body);
    if (!board) return app.ok(NO_BOARD);
    const after = Number(text(body.afterPosition, 'afterPosition'));
    if (!Number.isFinite(after)) throw new BadRequest('afterPosition is not a decimal');
    const title = text(body.filterTitle, 'filterTitle', { required: false });
    const tagIds = numbers(body.filterTagIds, 'filterTagIds', { required: false });
    const delegates = numbers(body.filterDelegates, 'filterDelegates', { required: false });
    const mode = body.filterMode ?? 'AND';
    if (mode !== 'AND' && mode !== 'OR') throw new BadRequest('filterMode must be AND or OR');
    const tests = [];
    if (title !== undefined) tests.push((c) => c.title.includes(title));
    if (tagIds) tests.push((c) => tagIds.some((t) => c.tagIds.includes(t)));
    if (delegates) tests.push((c) => delegates.some((d) => c.delegates.includes(d)));
    const matches = (c) => tests.length === 0 || (mode === 'OR' ? tests.some((t) => t(c)) : tests.every((t) => t(c)));
    const all = cardsOf(kanban, board.boardId).filter((c) => c.position > after && matches(c));
    const page = all.slice(0, CARD_PAGE).map(cardView);
    return app.ok({ status: 1, cards: page, hasMore: all.length > CARD_PAGE ? 1 : 0 });
  }));

  route('GET', '/card/detail', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId);
    if (reply) return reply;
    const card = cardFor(kanban, num(req.query.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    return app.ok({ status: 1, card: cardView(card), data: detailData(card) });
  });

  // The detail as the client reads it: the card with "isArchive" from its state and the seeded
  // "public" and "userAuth" (absent unless seeded; a seeded null or absence stays as given).
  function detailData(card) {
    return { ...cardView(card), isArchive: card.archived ? 1 : 0, ...card.access };
  }

  function fileList(value, name) {
    if (!Array.isArray(value)) throw new BadRequest(`${name} is not a list`);
    return value.map((f) => ({
      objectId: text(f?.objectId, 'objectId'), filename: text(f?.filename, 'filename'), size: num(f?.size, 'size'),
    }));
  }

  route('POST', '/card', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const board = boardFor(kanban, body);
    if (!board) return app.ok(NO_BOARD);
    const checklist = body.checklistItemTitles;
    if (checklist !== undefined && (!Array.isArray(checklist) || !checklist.every((t) => typeof t === 'string'))) {
      throw new BadRequest('checklistItemTitles is not a list of texts');
    }
    const card = createCard(kanban, board.boardId, userId, {
      title: text(body.title, 'title'), color: num(body.color, 'color'), payload: text(body.payload, 'payload'),
      position: num(body.position, 'position', { required: false }), expire: num(body.expire, 'expire'),
      delegates: numbers(body.delegates, 'delegates', { required: false }),
      files: body.files === undefined ? undefined : fileList(body.files, 'files'),
      tagIds: numbers(body.tagIds, 'tagIds', { required: false }),
      coverObject: text(body.coverObject, 'coverObject', { required: false }),
      checklistItemTitles: checklist, needCalendarMessage: body.needCalendarMessage,
    });
    log(kanban, userId, 'create card', { cardId: card.cardId });
    return app.ok({ status: 1, card: cardView(card) });
  });

  route('PUT', '/card/edit', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const card = cardFor(kanban, num(body.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    if (body.boardId !== undefined) {
      const board = boardFor(kanban, body);
      if (!board) return app.ok(NO_BOARD);
      card.boardId = board.boardId;
    }
    if (body.title !== undefined) card.title = text(body.title, 'title');
    if (body.color !== undefined) card.color = num(body.color, 'color');
    if (body.payload !== undefined) card.payload = text(body.payload, 'payload');
    if (body.expire !== undefined) card.expire = num(body.expire, 'expire');
    const add = numbers(body.delegatesAdd, 'delegatesAdd', { required: false }) ?? [];
    const remove = numbers(body.delegatesRemove, 'delegatesRemove', { required: false }) ?? [];
    card.delegates = [...new Set([...card.delegates, ...add])].filter((d) => !remove.includes(d));
    // An empty text clears the labels.
    if (body.tagIds === '') card.tagIds = [];
    else if (body.tagIds !== undefined) card.tagIds = numbers(body.tagIds, 'tagIds');
    if (body.coverObject !== undefined) card.coverObject = text(body.coverObject, 'coverObject');
    if (body.needCalendarMessage !== undefined) card.needCalendarMessage = body.needCalendarMessage;
    log(kanban, userId, 'edit card', { cardId: card.cardId });
    return app.ok({ status: 1, card: cardView(card) });
  });

  route('DELETE', '/card', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId, { edit: true });
    if (reply) return reply;
    const card = cardFor(kanban, num(req.query.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    s().cards.delete(card.cardId);
    log(kanban, userId, 'delete card', { cardId: card.cardId });
    return app.ok({ status: 1 });
  });

  route('PUT', '/card/position', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const card = cardFor(kanban, num(body.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    const position = num(body.position, 'position');
    if (body.boardId !== undefined) {
      const board = boardFor(kanban, body);
      if (!board) return app.ok(NO_BOARD);
      card.boardId = board.boardId;
    }
    card.position = position;
    return app.ok({ status: 1, card: cardView(card) });
  });

  // The cards of a list of ids, all in the kanban; null when one is not.
  function cardsById(kanban, ids) {
    const cards = ids.map((id) => cardFor(kanban, id));
    return cards.every(Boolean) ? cards : null;
  }

  route('PUT', '/card/position/batch', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const board = boardFor(kanban, body);
    if (!board) return app.ok(NO_BOARD);
    const cards = cardsById(kanban, numbers(body.cardId, 'cardId'));
    if (!cards) return app.ok(NO_CARD);
    const last = Math.max(0, ...cardsOf(kanban, board.boardId).map((c) => c.position));
    cards.forEach((c, i) => { c.boardId = board.boardId; c.position = last + (i + 1) * POSITION_STEP; });
    return app.ok({ status: 1 });
  });

  route('PUT', '/delete/cards', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const cards = cardsById(kanban, numbers(body.cardId, 'cardId'));
    if (!cards) return app.ok(NO_CARD);
    for (const card of cards) s().cards.delete(card.cardId);
    return app.ok({ status: 1 });
  });

  // ---------------------------------------------------------------- Archive
  route('PUT', '/card/archive', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const card = cardFor(kanban, num(body.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    Object.assign(card, { archived: true, archiveTime: Date.now() });
    log(kanban, userId, 'archive card', { cardId: card.cardId });
    return app.ok({ status: 1 });
  });

  // One card id, or a list of them with the list they return to.
  route('PUT', '/card/unarchive', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const ids = Array.isArray(body.cardId) ? numbers(body.cardId, 'cardId') : [num(body.cardId, 'cardId')];
    const cards = cardsById(kanban, ids);
    if (!cards) return app.ok(NO_CARD);
    let board;
    if (body.boardId !== undefined) {
      board = boardFor(kanban, body);
      if (!board) return app.ok(NO_BOARD);
    }
    for (const card of cards) {
      Object.assign(card, { archived: false, archiveTime: 0 });
      if (board) card.boardId = board.boardId;
    }
    return app.ok({ status: 1 });
  });

  route('GET', '/archive', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId);
    if (reply) return reply;
    const before = num(req.query.archiveTime, 'archiveTime', { required: false }) ?? Infinity;
    const search = text(req.query.search, 'search', { required: false });
    const cards = cardsOf(kanban, undefined, { archived: true })
      .filter((c) => c.archiveTime < before && (search === undefined || c.title.includes(search)))
      .sort((a, b) => b.archiveTime - a.archiveTime || b.cardId - a.cardId)
      .slice(0, ARCHIVE_PAGE);
    return app.ok({ status: 1, cards: cards.map(cardView) });
  });

  route('DELETE', '/card/allarchive', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId, { edit: true });
    if (reply) return reply;
    for (const card of cardsOf(kanban, undefined, { archived: true })) s().cards.delete(card.cardId);
    return app.ok({ status: 1 });
  });

  // ---------------------------------------------------------------- Comments and card log
  route('POST', '/card/reply', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId);
    if (reply) return reply;
    const card = cardFor(kanban, num(body.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    const entry = { replyId: newId(), userId, payload: text(body.payload, 'payload'), time: Date.now() };
    card.replies.push(entry);
    log(kanban, userId, 'reply', { cardId: card.cardId });
    return app.ok({ status: 1, reply: entry });
  });

  route('DELETE', '/card/reply', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId);
    if (reply) return reply;
    const replyId = num(req.query.replyId, 'replyId');
    const card = cardsOf(kanban).concat(cardsOf(kanban, undefined, { archived: true }))
      .find((c) => c.replies.some((r) => r.replyId === replyId));
    if (!card) return app.ok(NO_REPLY);
    const entry = card.replies.find((r) => r.replyId === replyId);
    if (entry.userId !== userId && kanban.ownerId !== userId) return app.ok(NO_ACCESS);
    card.replies = card.replies.filter((r) => r.replyId !== replyId);
    return app.ok({ status: 1 });
  });

  route('GET', '/card/log', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId);
    if (reply) return reply;
    const card = cardFor(kanban, num(req.query.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    const before = num(req.query.queryLogId, 'queryLogId', { required: false }) ?? Infinity;
    const logs = kanban.log.filter((l) => l.cardId === card.cardId && l.logId < before)
      .sort((a, b) => b.logId - a.logId).slice(0, LOG_PAGE);
    return app.ok({ status: 1, logs });
  });

  // ---------------------------------------------------------------- Checklist
  route('POST', '/card/checklist/item', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const card = cardFor(kanban, num(body.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    const last = Math.max(0, ...card.checklist.map((i) => i.position));
    const item = { itemId: newId(), title: text(body.title, 'title'), checked: 0, position: last + 1 };
    card.checklist.push(item);
    return app.ok({ status: 1, item });
  });

  route('PUT', '/card/checklist/item', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const card = cardFor(kanban, num(body.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    const item = card.checklist.find((i) => i.itemId === num(body.itemId, 'itemId'));
    if (!item) return app.ok(NO_ITEM);
    const changes = ['title', 'checked', 'position'].filter((k) => body[k] !== undefined);
    if (changes.length !== 1) throw new BadRequest('exactly one of title, checked, position');
    if (changes[0] === 'title') item.title = text(body.title, 'title');
    else if (changes[0] === 'checked') item.checked = flag(body.checked, 'checked');
    else item.position = num(body.position, 'position');
    return app.ok({ status: 1, item });
  });

  route('DELETE', '/card/checklist/item', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId, { edit: true });
    if (reply) return reply;
    const card = cardFor(kanban, num(req.query.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    const itemId = num(req.query.itemId, 'itemId');
    if (!card.checklist.some((i) => i.itemId === itemId)) return app.ok(NO_ITEM);
    card.checklist = card.checklist.filter((i) => i.itemId !== itemId);
    return app.ok({ status: 1 });
  });

  // ---------------------------------------------------------------- Copy and share
  route('POST', '/card/copy', (req, userId) => {
    const body = bodyOf(req);
    const source = kanbanFor(body, userId, { key: 'sourceKanbanId' });
    if (source.reply) return source.reply;
    const target = kanbanFor(body, userId, { key: 'targetKanbanId', edit: true });
    if (target.reply) return target.reply;
    const card = cardFor(source.kanban, num(body.sourceCardId, 'sourceCardId'));
    if (!card) return app.ok(NO_CARD);
    const board = boardFor(target.kanban, body, 'targetBoardId');
    if (!board) return app.ok(NO_BOARD);
    const take = Object.fromEntries(['copyFile', 'copyTag', 'copyExpire', 'copyDelegate', 'copyReply', 'copyChecklist']
      .map((k) => [k, flag(body[k], k) === 1]));
    const sameKanban = source.kanban === target.kanban;
    const copy = createCard(target.kanban, board.boardId, userId, {
      title: card.title, color: card.color, payload: text(body.payload, 'payload', { required: false }) ?? card.payload,
      expire: take.copyExpire ? card.expire : 0, delegates: take.copyDelegate ? [...card.delegates] : [],
      files: take.copyFile ? card.files.map((f) => ({ ...f })) : [],
      // Labels belong to a kanban: they travel only within it.
      tagIds: take.copyTag && sameKanban ? [...card.tagIds] : [], coverObject: card.coverObject,
    });
    if (take.copyChecklist) copy.checklist = card.checklist.map((i) => ({ ...i, itemId: newId() }));
    if (take.copyReply) copy.replies = card.replies.map((r) => ({ ...r, replyId: newId() }));
    log(target.kanban, userId, 'copy card', { cardId: copy.cardId, sourceCardId: card.cardId });
    return app.ok({ status: 1, card: cardView(copy) });
  });

  route('POST', '/card/share', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId);
    if (reply) return reply;
    const card = cardFor(kanban, num(body.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    const topic = text(body.topic, 'topic');
    if (!/^(user\/[^/]+|chatroom\/[0-9]+)\/MessageBox$/.test(topic)) throw new BadRequest('topic is not a message box');
    const share = { userId, kanbanId: kanban.kanbanId, cardId: card.cardId, topic, kanbanTitle: text(body.kanbanTitle, 'kanbanTitle') };
    s().shares.push(share);
    return app.ok({ status: 1, share });
  });

  // ---------------------------------------------------------------- Files
  app.route('GET', '/user_service/v3/kanban/presigned/:userId', byUser((req, userId) => {
    const count = num(req.query.num, 'num');
    if (!Number.isInteger(count) || count < 1 || count > 20) throw new BadRequest('num must be 1 to 20');
    const links = Array.from({ length: count }, () => {
      const objectId = `kanban/${userId}/${randomUUID()}`;
      s().presigned.set(objectId, userId);
      return {
        objectId,
        url: `https://${app.hosts[0]}:${app.port}/storage/kanban`,
        fields: { key: objectId, policy: Buffer.from(objectId).toString('base64'), 'x-amz-algorithm': 'AWS4-HMAC-SHA256' },
      };
    });
    return app.ok({ status: 1, links });
  }));

  route('POST', '/card/file', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const card = cardFor(kanban, num(body.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    const files = fileList(body.files, 'files');
    card.files.push(...files);
    log(kanban, userId, 'add files', { cardId: card.cardId });
    return app.ok({ status: 1, files: card.files });
  });

  route('PUT', '/card/delete/files', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const card = cardFor(kanban, num(body.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    const objectIds = body.objectIds;
    if (!Array.isArray(objectIds) || !objectIds.every((o) => typeof o === 'string')) throw new BadRequest('objectIds missing');
    card.files = card.files.filter((f) => !objectIds.includes(f.objectId));
    return app.ok({ status: 1, files: card.files });
  });

  app.route('PUT', '/api/v5/kanban/card/file/name', byCardService((req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const card = cardFor(kanban, num(body.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    const objectId = text(body.objectId, 'objectId');
    const file = card.files.find((f) => f.objectId === objectId);
    if (!file) return app.ok({ status: 9, message: 'no such file' });
    file.filename = text(body.filename, 'filename');
    return app.ok({ status: 1, file });
  }));

  // --- Test commands ---
  // A kanban owned by an account: {owner, roomId, title?, boards?: [titles], tags?: [{title, color}],
  // cards?: [{board (index), title, replies?: [texts], access?: {public?, userAuth?, isArchive?},
  // ...fields}], viewers?: [{account, editAuth}]}; a card's access goes into its detail's "data" as
  // given (a null kept as null). Answers the ids made.
  app.control('board.seed', ({ owner, roomId, title, boards = [], tags = [], cards = [], viewers = [] }) => {
    const account = app.account(owner);
    if (!account) throw new Error(`no account ${owner}`);
    const kanban = createKanban(account, String(roomId), title);
    const boardIds = boards.map((t) => createBoard(kanban, t).boardId);
    const tagIds = tags.map(({ title: tagTitle, color = 0 }) => {
      const tag = { tagId: newId(), title: tagTitle, color };
      kanban.tags.set(tag.tagId, tag);
      return tag.tagId;
    });
    const made = cards.map(({ board = 0, replies = [], ...fields }) => {
      const card = createCard(kanban, boardIds[board], account.userId, fields);
      for (const payload of replies) card.replies.push({ replyId: newId(), userId: account.userId, payload, time: Date.now() });
      return card;
    });
    for (const { account: name, editAuth = 1 } of viewers) kanban.viewers.set(app.account(name).userId, editAuth);
    return {
      kanbanId: kanban.kanbanId, boardIds, tagIds, cardIds: made.map((c) => c.cardId),
      itemIds: made.map((c) => c.checklist.map((i) => i.itemId)), replyIds: made.map((c) => c.replies.map((r) => r.replyId)),
    };
  });
  app.control('board.state', () => ({
    kanbans: [...s().kanbans.values()].map((k) => ({
      ...k, viewers: Object.fromEntries(k.viewers), boards: [...k.boards.values()], tags: [...k.tags.values()],
    })),
    cards: [...s().cards.values()],
    favorites: Object.fromEntries([...s().favorites].map(([u, set]) => [u, [...set]])),
    reads: s().reads,
    shares: s().shares,
  }));
}
