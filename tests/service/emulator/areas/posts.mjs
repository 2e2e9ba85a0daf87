// Posts (the service's "notes") and albums: posts with their files, album posts from files
// already uploaded, replies and sub-replies, likes, paging, and the upload state of a post in a
// room. Every call names the user id in its path, which must be the token's own; file parts are
// kept (name, file name, content type, bytes) for the tests.

const PAGE = 20;
// Pages of comments, sub-replies and likes; a comment comes with its newest sub-replies.
const REPLY_PAGE = 5;
const HELD_SUB_REPLIES = 3;

function areaState(app) {
  if (!app.state.posts) {
    app.state.posts = {
      nextId: 1000,
      notes: new Map(), // note id -> note
      replies: new Map(), // reply id -> reply
      admins: new Map(), // room id -> Set of user ids allowed to delete others' posts
      roomStates: new Map(), // "<room>/<note>" -> state object
    };
  }
  return app.state.posts;
}

const partInfo = (p) => ({ name: p.name, filename: p.filename ?? null, contentType: p.contentType ?? null, size: p.data.length, base64: p.data.toString('base64') });
const fieldOf = (req, name) => {
  const part = (req.multipart || []).find((p) => p.name === name && !p.filename);
  return part ? part.data.toString('utf8') : undefined;
};
const bodyOf = (req) => (req.json && typeof req.json === 'object' && !Array.isArray(req.json) ? req.json : {});

function parseIdList(text, field) {
  if (text === undefined) return { list: [] };
  try {
    const list = JSON.parse(text);
    if (Array.isArray(list)) return { list };
  } catch { /* fall through */ }
  return { problem: `${field} must be the JSON text of a list` };
}

// File parts of a post: note_file<i> or note_file_<i>_w<w>h<h>, thumbnails note_thumb_<i>.
function filesOf(req, s) {
  const files = [];
  const thumbs = new Map();
  for (const p of req.multipart || []) {
    const thumb = /^note_thumb_(\d+)$/.exec(p.name ?? '');
    if (thumb && p.filename) thumbs.set(Number(thumb[1]), { objectId: `obj-${s.nextId++}`, ...partInfo(p) });
  }
  for (const p of req.multipart || []) {
    const sized = /^note_file_(\d+)_w(\d+)h(\d+)$/.exec(p.name ?? '');
    const plain = /^note_file(\d+)$/.exec(p.name ?? '');
    const m = sized || plain;
    if (!m || !p.filename) continue;
    const index = Number(m[1]);
    files.push({
      objectId: `obj-${s.nextId++}`, index, width: sized ? Number(sized[2]) : null, height: sized ? Number(sized[3]) : null,
      file: partInfo(p), thumb: thumbs.get(index) ?? null,
    });
  }
  // In the order the client numbered them, whatever order the parts came in.
  return files.sort((a, b) => a.index - b.index);
}

// Who a post belongs to, as readers see the author: account name, display name, avatar key.
function authorOf(app, userId) {
  const account = [...app.state.accounts.values()].find((a) => String(a.userId) === String(userId));
  const name = account?.name ?? null;
  const profile = name ? app.state.profile?.profiles.get(name) : undefined;
  return {
    name, displayName: profile?.nickname ?? account?.displayName ?? name, photoKey: profile?.photo ?? account?.photoKey ?? '',
  };
}

// Rooms of chats: a group's id, or the two user ids of a one-to-one room. Every other room is a
// feed room ("0" public, "1" chosen friends, "2" private, or a test's own label).
const groupOfRoom = (roomId) => (/^\d+$/.test(roomId) && !['0', '1', '2'].includes(roomId) ? roomId : null);
const pairOfRoom = (roomId) => /^(\d+)-(\d+)$/.exec(roomId)?.slice(1) ?? null;

// A post as a reader sees it. The older keys ("userId", "liked", "data" lists) stay for the
// callers that read them; the client reads "creatorId", "creatorName", "isLiked" and the counts.
function noteView(app, s, note, viewerId) {
  const author = authorOf(app, note.owner);
  const fileView = (f) => ({
    objectId: f.objectId, index: f.index, width: f.width, height: f.height, size: f.file.size, hasThumb: !!f.thumb,
    noteId: Number(note.id), creatorId: Number(note.owner), filename: f.file.filename, createTime: note.createTime,
    ...(f.width !== null ? { imgWidth: f.width, imgHeight: f.height } : {}), ...(f.thumb ? { thumbObjId: f.thumb.objectId } : {}),
  });
  const files = [...note.files.map(fileView), ...(note.album ? note.noteFiles.map((f) => albumFileView(note, f)) : [])];
  // The cover as the service names it: the file the author chose, else the first file.
  const chosen = note.coverObjectId === null ? undefined : files.find((f) => f.objectId === note.coverObjectId || f.thumbObjId === note.coverObjectId);
  const cover = chosen ?? files[0];
  return {
    noteId: note.id, userId: note.owner, roomId: note.roomId, class: note.class, payload: note.payload,
    expireTime: note.expireTime, receivers: note.receivers, coverObjectId: note.coverObjectId, createTime: note.createTime,
    modifyTime: note.modifyTime ?? note.createTime, type: note.album ? 'album' : 'post',
    files, ...(cover ? { coverObject: cover } : {}), ...(note.album ? { uploadUsers: uploadUsersOf(app, files) } : {}),
    noteFiles: note.noteFiles, likeCount: note.likes.size, liked: note.likes.has(viewerId), isLiked: note.likes.has(viewerId),
    // Comments and sub-comments whose comment is still there.
    replyCount: [...s.replies.values()].filter((r) => r.noteId === note.id && (r.referReplyId === null || s.replies.has(r.referReplyId))).length,
    creatorId: Number(note.owner), creatorName: author.name, creatorDisplayname: author.displayName, creatorPhotoKey: author.photoKey,
  };
}

// An album item as readers see it: the description its uploader gave (object, thumbnail, size),
// under the album's note id.
function albumFileView(note, f) {
  return {
    objectId: f.objectId, noteId: Number(note.id), creatorId: Number(f.creatorId ?? note.owner), filename: f.filename ?? null,
    size: f.size ?? null, createTime: f.createTime ?? note.createTime,
    ...(f.imgWidth !== undefined ? { imgWidth: f.imgWidth, imgHeight: f.imgHeight } : {}),
    ...(f.thumbObjectId ? { thumbObjId: f.thumbObjectId } : {}),
  };
}

// The members who added items to an album, each once, in the order of their first item.
function uploadUsersOf(app, files) {
  const seen = new Set();
  const users = [];
  for (const f of files) {
    if (seen.has(f.creatorId)) continue;
    seen.add(f.creatorId);
    const author = authorOf(app, f.creatorId);
    users.push({ userName: author.name, userId: f.creatorId, displayname: author.displayName, photokey: author.photoKey });
  }
  return users;
}

// The account name of a user id; null when no account has it.
function accountNameOf(app, userId) {
  for (const account of app.state.accounts.values()) if (String(account.userId) === String(userId)) return account.name;
  return null;
}

function replyView(reply) {
  return {
    creatorId: Number(reply.owner), creatorName: reply.creatorName ?? null, displayname: reply.creatorName ?? null,
    replyId: reply.id, noteId: reply.noteId, userId: reply.owner, payload: reply.payload, referReplyId: reply.referReplyId,
    mentionUserIds: reply.mentionUserIds, file: reply.file ? { filename: reply.file.filename, size: reply.file.size } : null,
    createTime: reply.createTime,
  };
}

// Ids descending: the newest first, then the page before the cursor.
function pageBefore(items, cursor, idOf) {
  const sorted = [...items].sort((a, b) => Number(idOf(b)) - Number(idOf(a)));
  const from = cursor === undefined ? sorted : sorted.filter((x) => Number(idOf(x)) < Number(cursor));
  return from.slice(0, PAGE);
}

export function register(app) {
  const s = () => areaState(app);
  const nameOf = (userId) => accountNameOf(app, userId);
  // A comment of a list: its newest sub-replies and how many it has.
  const commentView = (reply) => {
    const subs = [...s().replies.values()].filter((r) => r.referReplyId === reply.id);
    return { ...replyView(reply), referCount: subs.length, referReplies: pageBefore(subs, undefined, (r) => r.id).slice(0, HELD_SUB_REPLIES).map(replyView) };
  };
  const base = '/message/v2/note/:userId';

  // The token's account, which must be the user of the path.
  const byUser = (handler) => (req) => {
    const account = app.auth.token(req);
    if (String(account.userId) !== req.params.userId) return app.fail(401, { status: 0, message: 'token does not belong to this user' });
    return handler(req, String(account.userId), account);
  };
  const missing = (what) => app.ok({ status: 2, message: `${what} not found` });
  const refused = (message) => app.ok({ status: 3, message });
  const noteOf = (id) => s().notes.get(String(id));
  // A reader the contacts area holds no list for (a test that never set one) counts as
  // everyone's friend, as all readers did before the feed knew friendships.
  const isFriend = (readerId, ownerId) => {
    const owner = nameOf(ownerId);
    const entry = app.state.contacts?.lists.get(nameOf(readerId) ?? '');
    if (!entry) return true;
    return Boolean(owner) && (entry.contacts ?? []).some((c) => c.name === owner && (c.status ?? 1) === 1);
  };
  // Members of a chat room: a group's members, the two parties of a one-to-one room; null for a
  // feed room.
  const isRoomMember = (roomId, userId) => {
    const group = groupOfRoom(roomId);
    if (group !== null) return Boolean(app.state.groups?.groups?.get(group)?.members.has(nameOf(userId) ?? ''));
    const pair = pairOfRoom(roomId);
    if (pair !== null) return pair.includes(String(userId));
    return null;
  };
  // "0" to the author's friends, "1" to those of them among its receivers, "2" to the author
  // alone, a chat room's posts to its members; a test's own room label to everyone unless the
  // post names receivers.
  const canSee = (note, userId) => {
    if (note.owner === userId) return true;
    const member = isRoomMember(note.roomId, userId);
    if (member !== null) return member;
    if (note.roomId === '0') return isFriend(userId, note.owner);
    if (note.roomId === '1') return isFriend(userId, note.owner) && note.receivers.map(String).includes(userId);
    if (note.roomId === '2') return false;
    return note.receivers.length === 0 || note.receivers.map(String).includes(userId);
  };
  const inFeed = (note) => isRoomMember(note.roomId, note.owner) === null;

  // Pushed events: an announcement on the receiver's own announcement topic, its content the
  // Base64 of a JSON object; never to the one who caused it.
  const announce = (kind, toUserId, fromUserId, content) => {
    const to = nameOf(toUserId);
    const from = authorOf(app, fromUserId);
    if (!to || !from.name || String(toUserId) === String(fromUserId)) return;
    const payload = { type: kind, user_id: from.name, hash_content: Buffer.from(JSON.stringify(content)).toString('base64') };
    app.command('message.deliver', { account: to, topic: `user/${to}/Announcement`, type: kind, sender: from.name, payload: JSON.stringify(payload) });
  };
  // A comment tells the post's author (706), the author of the comment it answers (708) and
  // everyone it mentions who can see the post (705), each once.
  const announceReply = (note, reply) => {
    const author = authorOf(app, reply.owner);
    const content = {
      roomId: note.roomId, noteId: Number(note.id), replyId: Number(reply.id), referReplyId: reply.referReplyId === null ? null : Number(reply.referReplyId),
      replyDisplayName: author.displayName, replyCreatorName: author.name, replyPhotoKey: author.photoKey, payload: reply.payload,
    };
    const told = new Set([reply.owner]);
    const tell = (kind, userId) => {
      if (told.has(String(userId))) return;
      told.add(String(userId));
      announce(kind, userId, reply.owner, content);
    };
    const referOwner = reply.referReplyId === null ? null : s().replies.get(reply.referReplyId)?.owner;
    if (referOwner) tell(708, referOwner);
    tell(706, note.owner);
    for (const id of reply.mentionUserIds) if (canSee(note, String(id))) tell(705, id);
  };
  const announceLike = (note, userId) => {
    const liker = authorOf(app, userId);
    announce(703, note.owner, userId, {
      roomId: note.roomId, noteId: Number(note.id), likeDisplayName: liker.displayName, likeCreatorName: liker.name, likePhotoKey: liker.photoKey,
    });
  };

  const newNote = (userId, roomId, fields) => {
    const note = {
      id: String(s().nextId++), owner: userId, roomId, class: null, payload: null, expireTime: null, receivers: [], files: [],
      noteFiles: [], coverObjectId: null, createTime: Date.now(), likes: new Map(), ...fields,
    };
    s().notes.set(note.id, note);
    return note;
  };

  // --- Posts ---
  app.route('POST', `${base}/album/:roomId`, byUser((req, userId) => {
    const body = bodyOf(req);
    if (body.noteFiles !== undefined && !Array.isArray(body.noteFiles)) return app.fail(400, { status: 0, message: 'noteFiles must be a list' });
    const { list: receivers, problem } = parseIdList(body.receivers, 'receivers');
    if (problem) return app.fail(400, { status: 0, message: problem });
    if (body.noteFiles === undefined && body.payload === undefined) return app.fail(400, { status: 0, message: 'empty album' });
    const note = newNote(userId, req.params.roomId, {
      album: true, payload: body.payload ?? null, expireTime: body.expire_time ?? null, receivers, noteFiles: body.noteFiles ?? [],
    });
    return app.ok({ status: 1, data: noteView(app, s(), note, userId) });
  }));

  app.route('POST', `${base}/fileinfo/:noteId`, byUser((req, userId) => {
    const note = noteOf(req.params.noteId);
    if (!note) return missing('note');
    // Any member of a chat room adds items to its albums (they list each uploader); a post's
    // files stay its author's.
    if (note.owner !== userId && !(note.album && isRoomMember(note.roomId, userId) === true)) return refused('not the author');
    const body = bodyOf(req);
    if (!Array.isArray(body.noteFiles)) return app.fail(400, { status: 0, message: 'noteFiles missing' });
    // Each item counts as the caller's, whatever uploader it names.
    note.noteFiles.push(...body.noteFiles.map((f) => ({ ...f, creatorId: Number(userId) })));
    return app.ok({ status: 1, data: noteView(app, s(), note, userId) });
  }));

  app.route('POST', `${base}/file/:noteId`, byUser((req, userId) => {
    const note = noteOf(req.params.noteId);
    if (!note) return missing('note');
    if (note.owner !== userId) return refused('not the author');
    const files = filesOf(req, s());
    if (files.length === 0) return app.fail(400, { status: 0, message: 'no files' });
    note.files.push(...files);
    return app.ok({ status: 1, data: { noteId: note.id, objectIds: files.map((f) => f.objectId) } });
  }));

  app.route('PUT', `${base}/deletefiles`, byUser((req, userId) => {
    const body = bodyOf(req);
    if (body.note_id === undefined || !Array.isArray(body.object_id)) return app.fail(400, { status: 0, message: 'note_id and object_id required' });
    const note = noteOf(body.note_id);
    if (!note) return missing('note');
    // The author, or an admin of the album's room.
    if (note.owner !== userId && !(s().admins.get(note.roomId) ?? new Set()).has(userId)) return refused('not the author');
    const ids = body.object_id.map(String);
    const before = note.files.length + note.noteFiles.length;
    note.files = note.files.filter((f) => !ids.includes(f.objectId));
    note.noteFiles = note.noteFiles.filter((f) => !ids.includes(String(f.objectId)));
    if (ids.includes(String(note.coverObjectId))) note.coverObjectId = null;
    return app.ok({ status: 1, data: { removed: before - note.files.length - note.noteFiles.length } });
  }));

  app.route('POST', `${base}/:roomId`, byUser((req, userId) => {
    if (!req.multipart) return app.fail(400, { status: 0, message: 'multipart body expected' });
    const { list: receivers, problem } = parseIdList(fieldOf(req, 'receivers'), 'receivers');
    if (problem) return app.fail(400, { status: 0, message: problem });
    const classText = fieldOf(req, 'class');
    const expireText = fieldOf(req, 'expire_time');
    if ((classText !== undefined && !/^-?\d+$/.test(classText)) || (expireText !== undefined && !/^-?\d+$/.test(expireText))) {
      return app.fail(400, { status: 0, message: 'class and expire_time are numbers' });
    }
    const note = newNote(userId, req.params.roomId, {
      payload: fieldOf(req, 'payload') ?? null, class: classText === undefined ? null : Number(classText),
      expireTime: expireText === undefined ? null : Number(expireText), receivers, files: filesOf(req, s()),
    });
    return app.ok({ status: 1, data: noteView(app, s(), note, userId) });
  }));

  app.route('PUT', `${base}/:noteId`, byUser((req, userId) => {
    const note = noteOf(req.params.noteId);
    if (!note) return missing('note');
    if (note.owner !== userId) return refused('not the author');
    const form = req.form || {};
    if (form.coverObjectId !== undefined) {
      // A picture's object, or a video's thumbnail.
      const known = [...note.files.map((f) => [f.objectId, f.thumb?.objectId]), ...note.noteFiles.map((f) => [String(f.objectId), f.thumbObjectId])];
      if (!known.some((ids) => ids.includes(form.coverObjectId))) return missing('cover object');
      note.coverObjectId = form.coverObjectId;
    }
    if (form.payload !== undefined) note.payload = form.payload;
    return app.ok({ status: 1, data: noteView(app, s(), note, userId) });
  }));

  app.route('GET', `${base}/:noteId/reply`, byUser((req, userId) => {
    const note = noteOf(req.params.noteId);
    if (!note || !canSee(note, userId)) return missing('note');
    const replies = [...s().replies.values()].filter((r) => r.noteId === note.id && !r.referReplyId);
    return app.ok({ status: 1, data: replies.map(replyView) });
  }));

  // One post: the service answers 800 for a post that does not exist (or is not the reader's to see)
  // and puts the post under "note"; "data" carries the same view for the older readers.
  app.route('GET', `${base}/:noteId`, byUser((req, userId) => {
    const note = noteOf(req.params.noteId);
    if (!note || !canSee(note, userId)) return app.ok({ status: 800, message: 'note not found' });
    const view = noteView(app, s(), note, userId);
    return app.ok({ status: 1, note: view, data: view });
  }));

  // Lists answer under "notes" (and "data", as older callers read them).
  const listReply = (notes, cursor, userId, extra = {}) => {
    const views = pageBefore(notes, cursor, (n) => n.id).map((n) => noteView(app, s(), n, userId));
    return app.ok({ status: 1, notes: views, data: views, ...extra });
  };
  const roomList = byUser((req, userId) => {
    if (req.query.type === undefined) return app.fail(400, { status: 0, message: 'type required' });
    // A chat room's list only for its members.
    const member = isRoomMember(req.params.roomId, userId);
    // "album" lists the albums, "post" the posts, anything else both.
    const ofType = (n) => (req.query.type === 'album' ? n.album : req.query.type === 'post' ? !n.album : true);
    const notes = member === false ? [] : [...s().notes.values()].filter((n) => n.roomId === req.params.roomId && canSee(n, userId) && ofType(n));
    return listReply(notes, req.params.cursor, userId, { type: req.query.type, searchPublic: req.params.searchPublic });
  });
  app.route('GET', `${base}/:roomId/notelist/:searchPublic`, roomList);
  app.route('GET', `${base}/:roomId/notelist/:searchPublic/:cursor`, roomList);

  const contactFeed = byUser((req, userId) => {
    const notes = [...s().notes.values()].filter((n) => inFeed(n) && canSee(n, userId));
    return listReply(notes, req.params.cursor, userId);
  });
  app.route('GET', `${base}/all/contact`, contactFeed);
  app.route('GET', `${base}/all/contact/:cursor`, contactFeed);

  const personal = byUser((req, userId) => {
    const notes = [...s().notes.values()].filter((n) => n.owner === req.params.targetId && inFeed(n) && canSee(n, userId));
    return listReply(notes, req.params.cursor, userId);
  });
  app.route('GET', `${base}/all/personal/:targetId`, personal);
  app.route('GET', `${base}/all/personal/:targetId/:cursor`, personal);

  const removeNote = (note) => {
    s().notes.delete(note.id);
    for (const [id, r] of s().replies) if (r.noteId === note.id) s().replies.delete(id);
  };
  app.route('DELETE', `${base}/note/admin/:roomId/:noteId`, byUser((req, userId) => {
    const note = noteOf(req.params.noteId);
    if (!note || note.roomId !== req.params.roomId) return missing('note');
    if (!(s().admins.get(req.params.roomId) ?? new Set()).has(userId)) return refused('not an admin of the room');
    removeNote(note);
    return app.ok({ status: 1 });
  }));
  app.route('DELETE', `${base}/note/:noteId`, byUser((req, userId) => {
    const note = noteOf(req.params.noteId);
    if (!note) return missing('note');
    if (note.owner !== userId) return refused('not the author');
    removeNote(note);
    return app.ok({ status: 1 });
  }));

  // --- Replies ---
  app.route('POST', `${base}/reply/:noteId`, byUser((req, userId, account) => {
    if (!req.multipart) return app.fail(400, { status: 0, message: 'multipart body expected' });
    const note = noteOf(req.params.noteId);
    if (!note || !canSee(note, userId)) return missing('note');
    const { list: mentionUserIds, problem } = parseIdList(fieldOf(req, 'mentionUserIds'), 'mentionUserIds');
    if (problem) return app.fail(400, { status: 0, message: problem });
    const referReplyId = fieldOf(req, 'referReplyId') ?? null;
    if (referReplyId !== null && s().replies.get(referReplyId)?.noteId !== note.id) return missing('refer reply');
    const filePart = (req.multipart || []).find((p) => p.name === 'note_file' && p.filename);
    const reply = {
      id: String(s().nextId++), noteId: note.id, owner: userId, creatorName: account.name, payload: fieldOf(req, 'payload') ?? null, referReplyId,
      mentionUserIds, file: filePart ? partInfo(filePart) : null, createTime: Date.now(),
    };
    if (reply.payload === null && !reply.file) return app.fail(400, { status: 0, message: 'empty reply' });
    s().replies.set(reply.id, reply);
    announceReply(note, reply);
    return app.ok({ status: 1, replyId: Number(reply.id), data: replyView(reply) });
  }));

  app.route('DELETE', `${base}/reply/:replyId`, byUser((req, userId) => {
    const reply = s().replies.get(req.params.replyId);
    if (!reply) return missing('reply');
    if (reply.owner !== userId && noteOf(reply.noteId)?.owner !== userId) return refused('not the author');
    s().replies.delete(reply.id);
    // A comment's sub-replies go with it.
    for (const [id, r] of s().replies) if (r.referReplyId === reply.id) s().replies.delete(id);
    return app.ok({ status: 1 });
  }));

  const replyList = byUser((req, userId) => {
    const note = noteOf(req.params.noteId);
    if (!note || !canSee(note, userId)) return missing('note');
    const replies = [...s().replies.values()].filter((r) => r.noteId === note.id && !r.referReplyId);
    const page = pageBefore(replies, req.params.cursor, (r) => r.id).slice(0, REPLY_PAGE).map(commentView);
    return app.ok({ status: 1, data: page, replies: page });
  });
  app.route('GET', `${base}/reply/:noteId`, replyList);
  app.route('GET', `${base}/reply/:noteId/:cursor`, replyList);

  const subReplyList = byUser((req) => {
    const refer = s().replies.get(req.params.referReplyId);
    if (!refer) return missing('reply');
    const replies = [...s().replies.values()].filter((r) => r.referReplyId === refer.id);
    const page = pageBefore(replies, req.params.cursor, (r) => r.id).slice(0, REPLY_PAGE).map(replyView);
    return app.ok({ status: 1, data: page, replies: page });
  });
  app.route('GET', `${base}/referReply/:referReplyId`, subReplyList);
  app.route('GET', `${base}/referReply/:referReplyId/:cursor`, subReplyList);

  // Around a reply. Directions 0 (older than it), 1 (it and both sides) and 2 (newer than it) page
  // REPLY_PAGE a side and count what is left beyond the page ("olderCount", "newerCount"); "up"
  // gives the newer ones and anything else the older ones, the reply itself included.
  const around = (replies, queryId, direction, view = replyView) => {
    const sorted = [...replies].sort((a, b) => Number(a.id) - Number(b.id));
    const at = Number(queryId);
    const older = sorted.filter((r) => Number(r.id) < at).reverse();
    const newer = sorted.filter((r) => Number(r.id) > at);
    const self = sorted.filter((r) => Number(r.id) === at);
    if (['0', '1', '2'].includes(direction)) {
      const olderPage = direction === '2' ? [] : older.slice(0, REPLY_PAGE);
      const newerPage = direction === '0' ? [] : newer.slice(0, REPLY_PAGE);
      const list = [...newerPage.reverse(), ...(direction === '1' ? self : []), ...olderPage].map(view);
      return { list, olderCount: older.length - olderPage.length, newerCount: newer.length - newerPage.length };
    }
    const picked = direction === 'up' ? [...self, ...newer] : [...self, ...older];
    return { list: picked.slice(0, PAGE).map(view) };
  };
  const aroundReply = (around) => ({ status: 1, data: around.list, replies: around.list, olderCount: around.olderCount, newerCount: around.newerCount });
  app.route('GET', `${base}/midReply/:noteId/:direction/:queryReplyId`, byUser((req, userId) => {
    const note = noteOf(req.params.noteId);
    if (!note || !canSee(note, userId)) return missing('note');
    if (!s().replies.has(req.params.queryReplyId)) return missing('reply');
    const replies = [...s().replies.values()].filter((r) => r.noteId === note.id && !r.referReplyId);
    return app.ok(aroundReply(around(replies, req.params.queryReplyId, req.params.direction, commentView)));
  }));
  app.route('GET', `${base}/midReferReply/:noteId/:queryReplyId/:direction/:referReplyId`, byUser((req, userId) => {
    const note = noteOf(req.params.noteId);
    if (!note || !canSee(note, userId)) return missing('note');
    const refer = s().replies.get(req.params.referReplyId);
    if (!refer || refer.noteId !== note.id || !s().replies.has(req.params.queryReplyId)) return missing('reply');
    const replies = [...s().replies.values()].filter((r) => r.referReplyId === refer.id);
    return app.ok(aroundReply(around(replies, req.params.queryReplyId, req.params.direction)));
  }));

  // Reply edits share one path: a file part replaces the file, a payload field the payload.
  app.route('PUT', `${base}/:noteId/:replyId`, byUser((req, userId) => {
    if (!req.multipart) return app.fail(400, { status: 0, message: 'multipart body expected' });
    const reply = s().replies.get(req.params.replyId);
    if (!reply || reply.noteId !== req.params.noteId) return missing('reply');
    if (reply.owner !== userId) return refused('not the author');
    const filePart = req.multipart.find((p) => p.name === 'note_file' && p.filename);
    const payload = fieldOf(req, 'payload');
    if (!filePart && payload === undefined) return app.fail(400, { status: 0, message: 'nothing to change' });
    if (filePart) reply.file = partInfo(filePart);
    if (payload !== undefined) reply.payload = payload;
    return app.ok({ status: 1, data: replyView(reply) });
  }));

  // --- Likes ---
  const likeList = byUser((req, userId) => {
    const note = noteOf(req.params.noteId);
    if (!note || !canSee(note, userId)) return missing('note');
    if (req.params.serverTime !== undefined && !/^\d+$/.test(req.params.serverTime)) return app.fail(400, { status: 0, message: 'bad server time' });
    const after = Number(req.params.serverTime ?? 0);
    const likes = [...note.likes.entries()].filter(([, l]) => l.time > after).sort(([, a], [, b]) => a.time - b.time).slice(0, REPLY_PAGE)
      .map(([uid, l]) => ({ noteId: Number(note.id), userId: uid, userName: nameOf(uid), displayname: nameOf(uid), type: l.type, serverTime: l.time }));
    return app.ok({ status: 1, data: likes, likes });
  });
  app.route('GET', `${base}/like/:noteId`, likeList);
  app.route('GET', `${base}/like/:noteId/:serverTime`, likeList);
  app.route('POST', `${base}/like/:noteId/:type`, byUser((req, userId) => {
    const note = noteOf(req.params.noteId);
    if (!note || !canSee(note, userId)) return missing('note');
    const first = !note.likes.has(userId);
    // Times stay apart, so a page's last time is a cursor that skips no like.
    s().lastLikeTime = Math.max(Date.now(), (s().lastLikeTime ?? 0) + 1);
    note.likes.set(userId, { type: req.params.type, time: s().lastLikeTime });
    if (first) announceLike(note, userId);
    return app.ok({ status: 1, data: { likeCount: note.likes.size } });
  }));
  app.route('DELETE', `${base}/like/:noteId`, byUser((req, userId) => {
    const note = noteOf(req.params.noteId);
    if (!note) return missing('note');
    if (!note.likes.delete(userId)) return app.ok({ status: 2, message: 'not liked' });
    return app.ok({ status: 1, data: { likeCount: note.likes.size } });
  }));

  // --- Upload state of a post in a room ---
  app.route('GET', '/api/v4/note/room/state', (req) => {
    const account = app.auth.token(req);
    if (String(req.headers['x-username'] ?? '').toLowerCase() !== account.name) return app.fail(401, { status: 0, message: 'x-username does not match the token' });
    const { roomId, noteId } = req.query;
    if (roomId === undefined && noteId === undefined) return app.fail(400, { status: 0, message: 'roomId or noteId required' });
    const states = [...s().roomStates.entries()]
      .filter(([k]) => (roomId === undefined || k.split('\u0000')[0] === roomId) && (noteId === undefined || k.split('\u0000')[1] === noteId))
      .map(([k, v]) => ({ roomId: k.split('\u0000')[0], noteId: k.split('\u0000')[1], ...v }));
    return app.ok({ status: 1, data: states });
  });

  // --- Test commands ---
  app.control('posts.state', () => ({
    notes: [...s().notes.values()].map((n) => ({ ...noteView(app, s(), n, n.owner), files: n.files, likes: Object.fromEntries(n.likes) })),
    replies: [...s().replies.values()],
  }));
  app.control('posts.setAdmin', ({ roomId, userId }) => {
    if (!s().admins.has(String(roomId))) s().admins.set(String(roomId), new Set());
    s().admins.get(String(roomId)).add(String(userId));
    return true;
  });
  app.control('posts.setRoomState', ({ roomId, noteId, state }) => {
    s().roomStates.set(`${roomId}\u0000${noteId}`, state);
    return true;
  });
}
