// The kanban service's cards: the card list of the newer card service, details, creating, editing,
// moving and deleting cards, the archive, comments and the card log, checklist items, copying,
// sharing and files. The rest of the service is in areas/board.mjs; what both use is in
// lib/kanban.mjs.
import { randomUUID } from 'node:crypto';
import {
  ARCHIVE_PAGE, BadRequest, CARD_GONE, CARD_PAGE, LOG, NO_ACCESS, NO_BOARD, NO_CARD, NO_ITEM, NO_REPLY, POSITION_STEP,
  bodyOf, flag, kanbanModel, num, numbers, text,
} from '../lib/kanban.mjs';

// A card's log comes in pages of 50, newest first; the client asks for more after a full page.
const CARD_LOG_PAGE = 50;

export function register(app) {
  const {
    s, newId, accountById, change, chat, cardMessage, cardsOf, cardView, createCard, byUser, byCardService, kanbanFor,
    cardFor, boardFor, route,
  } = kanbanModel(app);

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
    const found = cardsOf(kanban, board.boardId).filter(matches);
    const page = found.filter((c) => c.position > after).slice(0, CARD_PAGE).map(cardView);
    return app.ok({ status: 1, cards: page, count: found.length });
  }));

  route('GET', '/card/detail', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId);
    if (reply) return reply;
    const card = cardFor(kanban, num(req.query.cardId, 'cardId'));
    // The detail of a deleted card answers 800, which the card window takes for "deleted".
    if (!card) return app.ok(CARD_GONE);
    return app.ok({ status: 1, data: detailData(card, kanban) });
  });

  // The detail as the client reads it: the card with "isArchive" from its state and the seeded
  // "public" and "userAuth" (absent unless seeded; a seeded null or absence stays as given); its
  // comments under "reply" with their authors, its assignees as entries, its labels and checklist
  // counts.
  function detailData(card, kanban) {
    const person = (userId) => accountById(userId);
    return {
      ...cardView(card),
      creatorName: person(card.creatorId)?.name ?? null,
      reply: card.replies.map((r) => ({
        replyId: r.replyId, creatorId: r.userId, creatorName: person(r.userId)?.name ?? null, payload: r.payload,
        createTime: r.time,
      })),
      delegates: card.delegates.map((id) => {
        const entry = { userName: person(id)?.name ?? null, userId: id };
        if (person(id)?.customId !== undefined) entry.customId = person(id).customId;
        return entry;
      }),
      tags: card.tagIds.map((id) => kanban.tags.get(id)).filter(Boolean),
      checklistCount: { total: card.checklist.length, checked: card.checklist.filter((i) => i.checked === 1).length },
      isArchive: card.archived ? 1 : 0,
      ...card.access,
    };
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
    // The card window sends position 0 for every new card: the service puts it after the last one.
    const position = num(body.position, 'position', { required: false });
    const card = createCard(kanban, board.boardId, userId, {
      title: text(body.title, 'title'), color: num(body.color, 'color'), payload: text(body.payload, 'payload'),
      position: position === 0 ? undefined : position, expire: num(body.expire, 'expire'),
      delegates: numbers(body.delegates, 'delegates', { required: false }),
      files: body.files === undefined ? undefined : fileList(body.files, 'files'),
      tagIds: numbers(body.tagIds, 'tagIds', { required: false }),
      coverObject: text(body.coverObject, 'coverObject', { required: false }),
      checklistItemTitles: checklist, needCalendarMessage: body.needCalendarMessage,
    });
    change(kanban, userId, {
      actionType: 2, card, type: 400, event: { boardId: board.boardId, targetBoardId: board.boardId, cardId: card.cardId },
    });
    chat(kanban, userId, 900, cardMessage(card, board));
    return app.ok({ status: 1, data: cardView(card) });
  });

  route('PUT', '/card/edit', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const card = cardFor(kanban, num(body.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    const before = {
      boardId: card.boardId, title: card.title, expire: card.expire, delegates: [...card.delegates], tagIds: [...card.tagIds],
      coverObject: card.coverObject,
    };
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
    card.modifyTime = Date.now();
    const names = card.delegates.map((id) => accountById(id)?.name ?? String(id)).join(',');
    const delegatesChanged = names !== before.delegates.map((id) => accountById(id)?.name ?? String(id)).join(',');
    const labelsChanged = card.tagIds.join(',') !== before.tagIds.join(',');
    // "Renamed the card <old> to <new>".
    let entry = { actionType: 7, cardTitle: before.title, value: card.title };
    if (card.expire !== before.expire) entry = { actionType: 11, value: card.expire };
    else if (delegatesChanged) entry = { actionType: 10, value: names };
    else if (labelsChanged && card.title === before.title) entry = { actionType: LOG.changedLabels };
    else if (card.coverObject !== before.coverObject && card.title === before.title) {
      entry = { actionType: card.coverObject ? LOG.changedCover : LOG.removedCover };
    }
    const moved = card.boardId !== before.boardId;
    change(kanban, userId, {
      ...entry, card, type: moved ? 426 : 409,
      event: moved ? { cardId: card.cardId, sourceBoardId: before.boardId, targetBoardId: card.boardId } : { cardId: card.cardId },
    });
    if (card.expire !== before.expire && card.expire > 0 && card.needCalendarMessage) {
      chat(kanban, userId, 909, cardMessage(card, kanban.boards.get(card.boardId)));
    }
    if (delegatesChanged) chat(kanban, userId, 905, cardMessage(card, kanban.boards.get(card.boardId)));
    return app.ok({ status: 1, data: cardView(card) });
  });

  route('DELETE', '/card', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId, { edit: true });
    if (reply) return reply;
    const card = cardFor(kanban, num(req.query.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    s().cards.delete(card.cardId);
    change(kanban, userId, { actionType: 26, card, type: 425, event: { boardId: card.boardId, cardId: card.cardId } });
    return app.ok({ status: 1 });
  });

  route('PUT', '/card/position', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const card = cardFor(kanban, num(body.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    const position = num(body.position, 'position');
    const source = kanban.boards.get(card.boardId);
    let target = source;
    if (body.boardId !== undefined) {
      target = boardFor(kanban, body);
      if (!target) return app.ok(NO_BOARD);
      card.boardId = target.boardId;
    }
    // Stored as given, fractional or not; -1 is the client's "after the last card of the list".
    card.position = position === -1
      ? Math.max(0, ...cardsOf(kanban, card.boardId).filter((c) => c !== card).map((c) => c.position)) + POSITION_STEP
      : position;
    const between = source !== target;
    change(kanban, userId, {
      ...(between ? { actionType: 12, value: source?.title, board: target } : {}), card, type: 426,
      event: { cardId: card.cardId, sourceBoardId: source?.boardId ?? null, targetBoardId: target?.boardId ?? null },
    });
    if (between) chat(kanban, userId, 901, { ...cardMessage(card, source), newBoardTitle: target.title });
    return app.ok({ status: 1, data: cardView(card) });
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
    change(kanban, userId, { type: 405, event: { targetBoardId: board.boardId, cardId: cards.map((c) => c.cardId) } });
    return app.ok({ status: 1 });
  });

  route('PUT', '/delete/cards', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const cards = cardsById(kanban, numbers(body.cardId, 'cardId'));
    if (!cards) return app.ok(NO_CARD);
    for (const card of cards) s().cards.delete(card.cardId);
    change(kanban, userId, { type: 405, event: { cardId: cards.map((c) => c.cardId) } });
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
    change(kanban, userId, { actionType: 8, card, type: 420, event: { boardId: card.boardId, cardId: card.cardId } });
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
    const targetBoardId = board?.boardId ?? (cards.length === 1 ? cards[0].boardId : undefined);
    change(kanban, userId, {
      ...(cards.length === 1 ? { actionType: 9, card: cards[0] } : {}), type: 429,
      event: { targetBoardId, cardId: ids.length === 1 ? ids[0] : ids },
    });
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
    return app.ok({ status: 1, data: cards.map(cardView) });
  });

  route('DELETE', '/card/allarchive', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId, { edit: true });
    if (reply) return reply;
    const purged = cardsOf(kanban, undefined, { archived: true });
    for (const card of purged) s().cards.delete(card.cardId);
    change(kanban, userId, { type: 428, event: { cardId: purged.map((c) => c.cardId) } });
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
    change(kanban, userId, { actionType: 19, card, value: entry.payload, type: 413, event: { cardId: card.cardId } });
    chat(kanban, userId, 902, { ...cardMessage(card, kanban.boards.get(card.boardId)), msg: entry.payload });
    return app.ok({ status: 1, data: entry });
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
    change(kanban, userId, { type: 424, event: { cardId: card.cardId } });
    return app.ok({ status: 1 });
  });

  route('GET', '/card/log', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId);
    if (reply) return reply;
    const card = cardFor(kanban, num(req.query.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    const before = num(req.query.queryLogId, 'queryLogId', { required: false }) || Infinity;
    const logs = kanban.log.filter((l) => l.cardId === card.cardId && l.id < before)
      .sort((a, b) => b.id - a.id).slice(0, CARD_LOG_PAGE);
    return app.ok({ status: 1, data: logs });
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
    change(kanban, userId, { actionType: LOG.addedChecklistItem, card, value: item.title, type: 417, event: { cardId: card.cardId } });
    return app.ok({ status: 1, itemId: item.itemId, data: item });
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
    change(kanban, userId, { type: 417, event: { cardId: card.cardId } });
    return app.ok({ status: 1, data: item });
  });

  route('DELETE', '/card/checklist/item', (req, userId) => {
    const { kanban, reply } = kanbanFor(req.query, userId, { edit: true });
    if (reply) return reply;
    const card = cardFor(kanban, num(req.query.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    const itemId = num(req.query.itemId, 'itemId');
    if (!card.checklist.some((i) => i.itemId === itemId)) return app.ok(NO_ITEM);
    card.checklist = card.checklist.filter((i) => i.itemId !== itemId);
    change(kanban, userId, { type: 417, event: { cardId: card.cardId } });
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
    change(target.kanban, userId, {
      actionType: 21, card: copy, type: 404, event: { targetBoardId: board.boardId, cardId: copy.cardId },
    });
    return app.ok({ status: 1, data: cardView(copy) });
  });

  route('POST', '/card/share', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId);
    if (reply) return reply;
    const card = cardFor(kanban, num(body.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    const topics = body.topic;
    if (!Array.isArray(topics) || topics.length === 0) throw new BadRequest('topic is not a list of topics');
    for (const topic of topics) {
      if (!/^(user\/[^/]+|chatroom\/[0-9]+)\/MessageBox$/.test(text(topic, 'topic'))) {
        throw new BadRequest('topic is not a message box');
      }
    }
    const kanbanTitle = text(body.kanbanTitle, 'kanbanTitle');
    const made = topics.map((topic) => ({ userId, kanbanId: kanban.kanbanId, cardId: card.cardId, topic, kanbanTitle }));
    s().shares.push(...made);
    change(kanban, userId, { actionType: LOG.sharedCard, card });
    chat(kanban, userId, 906, { ...cardMessage(card, kanban.boards.get(card.boardId)), kanbanTitle }, topics);
    return app.ok({ status: 1, data: made });
  });

  // ---------------------------------------------------------------- Files
  app.route('GET', '/user_service/v3/kanban/presigned/:userId', byUser((req, userId) => {
    const count = num(req.query.num, 'num');
    if (!Number.isInteger(count) || count < 1 || count > 20) throw new BadRequest('num must be 1 to 20');
    // Signed forms of the file storage, which checks them on upload.
    const links = Array.from({ length: count }, () => {
      const objectId = `kanban/${userId}/${randomUUID()}`;
      s().presigned.set(objectId, userId);
      return { objectId, ...app.command('storage.form', { key: objectId, host: req.host }) };
    });
    return app.ok({ status: 1, data: links });
  }));

  route('POST', '/card/file', (req, userId) => {
    const body = bodyOf(req);
    const { kanban, reply } = kanbanFor(body, userId, { edit: true });
    if (reply) return reply;
    const card = cardFor(kanban, num(body.cardId, 'cardId'));
    if (!card) return app.ok(NO_CARD);
    // Each stored file names who attached it and when, as the card detail returns them.
    const files = fileList(body.files, 'files').map((f) => ({ ...f, creatorId: userId, establishTime: Date.now() }));
    card.files.push(...files);
    change(kanban, userId, { actionType: 14, card, value: files.map((f) => f.filename).join(','), type: 421, event: { cardId: card.cardId } });
    return app.ok({ status: 1, data: card.files });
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
    change(kanban, userId, { type: 421, event: { cardId: card.cardId } });
    return app.ok({ status: 1, data: card.files });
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
    change(kanban, userId, { type: 421, event: { cardId: card.cardId } });
    return app.ok({ status: 1, data: file });
  }));
}
