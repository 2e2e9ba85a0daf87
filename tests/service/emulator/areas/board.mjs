// The kanban service's kanbans, viewers, lists and labels, and the area's test commands. The cards
// are in areas/boardcards.mjs; what both use is in lib/kanban.mjs.
import {
  BadRequest, LOG, NO_ACCESS, NO_BOARD, NO_KANBAN, NO_ROOM, NO_TAG, POSITION_STEP, bodyOf, flag, kanbanModel, num,
  numbers, text,
} from '../lib/kanban.mjs';

// A page of the kanban's activity log; a page this long tells the client that older ones may follow.
const KANBAN_LOG_PAGE = 50;

export function register(app) {
  const {
    s, newId, stamp, accountById, canSee, isMember, mayStart, isOwnRoom, change, chat, viewerView, kanbanView, cardsOf,
    createKanban, createBoard, createCard, kanbanFor, boardFor, route,
  } = kanbanModel(app);

  // ---------------------------------------------------------------- Kanbans
  route('POST', '/start', (req, userId, account) => {
    const roomId = text(bodyOf(req).roomId, 'roomId');
    let kanban = [...s().kanbans.values()].find((k) => k.roomId === roomId);
    if (!kanban) {
      if (!mayStart(roomId, userId)) return app.ok(NO_ROOM);
      kanban = createKanban(account, roomId);
    } else if (!canSee(kanban, userId)) return app.ok(NO_ACCESS);
    return app.ok({ status: 1, data: kanbanView(kanban, userId) });
  });

  route('GET', '/info', (req, userId, account) => {
    const roomId = text(req.query.roomId, 'roomId');
    let kanban = [...s().kanbans.values()].find((k) => k.roomId === roomId);
    if (!kanban) {
      // The service opens a room's kanban the first time one of its people looks at it.
      if (!isOwnRoom(roomId, userId)) return app.ok(NO_KANBAN);
      kanban = createKanban(account, roomId);
    }
    if (!canSee(kanban, userId)) return app.ok(NO_ACCESS);
    return app.ok({ status: 1, data: kanbanView(kanban, userId) });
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
    // Renamed (3, the title not in the entry), or a new background or cover (4).
    const actionType = title !== undefined ? LOG.renamedKanban : LOG.changedBackground;
    change(kanban, userId, { actionType, type: 405 });
    return app.ok({ status: 1, data: kanbanView(kanban, userId) });
  });

  route('GET', '/all', (req, userId) => app.ok({
    status: 1,
    data: [...s().kanbans.values()].filter((k) => canSee(k, userId)).map((k) => kanbanView(k, userId)),
  }));

  route('GET', '/all/simple', (req, userId) => app.ok({
    status: 1,
    // The same kanban records as "/all": the copy window names them and lists their lists.
    data: [...s().kanbans.values()].filter((k) => canSee(k, userId)).map((k) => kanbanView(k, userId)),
  }));

  route('POST', '/default/title', (req) => {
    const roomIds = bodyOf(req).roomIds;
    if (!Array.isArray(roomIds) || !roomIds.every((r) => typeof r === 'string')) throw new BadRequest('roomIds missing');
    return app.ok({
      status: 1,
      data: roomIds.map((roomId) => ({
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
    s().reads.push({ userId, kanbanId: kanban.kanbanId, readType, time: stamp() });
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
    // Cursor 0 (or none) asks for the newest page.
    const before = num(req.query.queryLogId, 'queryLogId', { required: false }) || Infinity;
    const logs = kanban.log.filter((l) => l.id < before).sort((a, b) => b.id - a.id).slice(0, KANBAN_LOG_PAGE);
    return app.ok({ status: 1, data: logs });
  });

  const dueView = (c) => ({ cardId: c.cardId, kanbanId: c.kanbanId, boardId: c.boardId, title: c.title, expire: c.expire });
  route('GET', '/kanban/calendar', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId);
    if (reply) return reply;
    return app.ok({ status: 1, data: cardsOf(kanban).filter((c) => c.expire > 0).map(dueView) });
  });

  route('GET', '/calendar', (req, userId) => app.ok({
    status: 1,
    data: [...s().kanbans.values()].filter((k) => canSee(k, userId))
      .flatMap((k) => cardsOf(k)).filter((c) => c.expire > 0).map(dueView),
  }));

  // ---------------------------------------------------------------- Viewers
  route('GET', '/share', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId);
    if (reply) return reply;
    return app.ok({ status: 1, data: [...kanban.viewers.keys()].map(viewerView) });
  });

  route('PUT', '/share/invite', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const viewers = numbers(body.viewers, 'viewers');
    const editAuth = flag(body.editAuth, 'editAuth');
    const added = viewers.filter((viewer) => !isMember(kanban, viewer));
    for (const viewer of added) kanban.viewers.set(viewer, editAuth);
    const names = added.map((id) => accountById(id)?.name ?? String(id)).join(',');
    change(kanban, userId, { actionType: LOG.invitedViewers, value: names, type: 401 });
    return app.ok({ status: 1 });
  });

  route('PUT', '/share/kick', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId);
    if (reply) return reply;
    const viewers = numbers(body.viewers, 'viewers');
    // Members remove viewers; a viewer may only leave.
    if (!isMember(kanban, userId) && !(viewers.length === 1 && viewers[0] === userId)) return app.ok(NO_ACCESS);
    for (const viewer of viewers) kanban.viewers.delete(viewer);
    change(kanban, userId, { actionType: LOG.removedViewers, value: viewers.join(','), type: 423 });
    return app.ok({ status: 1 });
  });

  // ---------------------------------------------------------------- Lists
  route('POST', '/board', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const board = createBoard(kanban, text(body.title, 'title'), num(body.position, 'position', { required: false }));
    change(kanban, userId, { actionType: 17, board, type: 407, event: { boardId: board.boardId } });
    return app.ok({ status: 1, data: board });
  });

  route('PUT', '/board/title', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const board = boardFor(kanban, body);
    if (!board) return app.ok(NO_BOARD);
    const old = board.title;
    board.title = text(body.title, 'title');
    change(kanban, userId, { actionType: 5, board, value: old, type: 1002, event: { boardId: board.boardId, title: board.title } });
    return app.ok({ status: 1, data: board });
  });

  route('PUT', '/board/position', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const board = boardFor(kanban, body);
    if (!board) return app.ok(NO_BOARD);
    const position = num(body.position, 'position');
    // -1 is the client's "after the last list".
    const others = [...kanban.boards.values()].filter((b) => b !== board).map((b) => b.position);
    board.position = position === -1 ? Math.max(0, ...others) + 1 : position;
    change(kanban, userId, { type: 422, event: { boardId: board.boardId } });
    return app.ok({ status: 1, data: board });
  });

  route('DELETE', '/board', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId, { edit: true });
    if (reply) return reply;
    const board = boardFor(kanban, req.query);
    if (!board) return app.ok(NO_BOARD);
    kanban.boards.delete(board.boardId);
    for (const card of [...s().cards.values()]) if (card.boardId === board.boardId) s().cards.delete(card.cardId);
    change(kanban, userId, { actionType: 23, board, type: 410, event: { boardId: board.boardId } });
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
    change(kanban, userId, { type: 408, event: { boardId: board.boardId } });
    return app.ok({ status: 1, data: cardsOf(kanban, board.boardId).map((c) => c.cardId) });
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
    change(kanban, userId, { actionType: 25, board, type: 420, event: { boardId: board.boardId } });
    return app.ok({ status: 1, data: cards.map((c) => c.cardId) });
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
    change(kanban, userId, {
      actionType: 24, board: target, value: source.title, type: 427,
      event: { sourceBoardId: source.boardId, targetBoardId: target.boardId },
    });
    chat(kanban, userId, 907, { boardTitle: source.title, newBoardTitle: target.title });
    return app.ok({ status: 1 });
  });

  // ---------------------------------------------------------------- Labels
  route('GET', '/tag', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId);
    if (reply) return reply;
    return app.ok({ status: 1, data: [...kanban.tags.values()] });
  });

  route('POST', '/tag', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const tag = { tagId: newId(), title: text(body.title, 'title'), color: num(body.color, 'color') };
    kanban.tags.set(tag.tagId, tag);
    change(kanban, userId, { actionType: LOG.addedLabel, value: tag.title, type: 414 });
    return app.ok({ status: 1, data: tag });
  });

  route('PUT', '/tag', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const tag = kanban.tags.get(num(body.tagId, 'tagId'));
    if (!tag) return app.ok(NO_TAG);
    Object.assign(tag, { title: text(body.title, 'title'), color: num(body.color, 'color') });
    change(kanban, userId, { actionType: LOG.changedLabels, value: tag.title, type: 414 });
    return app.ok({ status: 1, data: tag });
  });

  route('DELETE', '/tag', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId, { edit: true });
    if (reply) return reply;
    const tagId = num(req.query.tagId, 'tagId');
    const tag = kanban.tags.get(tagId);
    if (!kanban.tags.delete(tagId)) return app.ok(NO_TAG);
    for (const card of cardsOf(kanban)) card.tagIds = card.tagIds.filter((t) => t !== tagId);
    change(kanban, userId, { actionType: LOG.deletedLabel, value: tag.title, type: 414 });
    return app.ok({ status: 1 });
  });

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
  // Refuses the next call of one kind, {op: "METHOD /tail" as under the user's path (the card
  // service's "/api/v5/kanban/card/list" is "POST /card/list"), status?, message?}, with a reply of
  // that status (default 0) and message; the call changes nothing.
  app.control('board.refuseNext', ({ op, status = 0, message = 'refused' }) => {
    if (typeof op !== 'string' || !/^(GET|POST|PUT|DELETE) \//.test(op)) throw new Error('op must be "METHOD /tail"');
    s().refusals.set(op, { status, message });
    return true;
  });
  // `count` activity entries by an account in a kanban, as if it had renamed the kanban that often:
  // {kanbanId, account, count, actionType? (15), value? ("Title <n>")}. Answers their log ids.
  app.control('board.logSeed', ({ kanbanId, account: name, count, actionType = 15, value }) => {
    const kanban = s().kanbans.get(kanbanId);
    const account = app.account(name);
    if (!kanban || !account) throw new Error('no such kanban or account');
    const ids = [];
    for (let n = 1; n <= count; n += 1) {
      change(kanban, account.userId, { actionType, value: value ?? `Title ${n}` });
      ids.push(kanban.log[kanban.log.length - 1].id);
    }
    return ids;
  });
  // Marks a kanban read by an account now, as its "/read" call would: {account, kanbanId, readType?}.
  app.control('board.markRead', ({ account: name, kanbanId, readType = 0 }) => {
    const account = app.account(name);
    if (!account || !s().kanbans.has(kanbanId)) throw new Error('no such account or kanban');
    s().reads.push({ userId: account.userId, kanbanId, readType, time: stamp() });
    return true;
  });
  // The kanban events pushed so far: {payload, to: [user ids]}.
  app.control('board.events', () => s().events);
  app.control('board.state', () => ({
    kanbans: [...s().kanbans.values()].map((k) => ({
      ...k, viewers: Object.fromEntries(k.viewers), boards: [...k.boards.values()], tags: [...k.tags.values()],
    })),
    cards: [...s().cards.values()],
    favorites: Object.fromEntries([...s().favorites].map(([u, set]) => [u, [...set]])),
    reads: s().reads,
    shares: s().shares,
    events: s().events,
  }));
}
