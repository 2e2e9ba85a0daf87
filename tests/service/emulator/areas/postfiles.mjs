// The post file storage: GET "/<creator id>/<object id>" answers the bytes of a post file, as the
// public object store behind the post storage domain does. Files come from the posts area (each
// note's files by their object ids "obj-N", their thumbnails by a thumbnail object id when the
// posts area gives one; an album's items from the file storage's "note" folder) or from a test
// (`postfiles.put`). A missing file answers 404. Every request is logged with its headers, so a
// test can see what the client sent.

function areaState(app) {
  if (!app.state.postfiles) {
    app.state.postfiles = {
      put: new Map(), // "<creator>/<object>" -> bytes
      failing: new Map(), // "<creator>/<object>" -> status (0: drop the connection)
      log: [], // {host, method, path, headers, status}
    };
  }
  return app.state.postfiles;
}

const pathKey = (creatorId, objectId) => `${creatorId}/${objectId}`;

// The bytes of a file of the posts area's notes by its creator and object id, or null.
function noteFileBytes(app, creatorId, objectId) {
  const notes = app.state.posts?.notes;
  if (!notes) return null;
  for (const note of notes.values()) {
    // An album's items (and their thumbnails) are uploaded to the file storage's "note" folder by
    // whoever added them.
    for (const f of note.noteFiles || []) {
      if (String(f.creatorId ?? note.owner) !== creatorId) continue;
      if (String(f.objectId) !== objectId && (!f.thumbObjectId || String(f.thumbObjectId) !== objectId)) continue;
      const stored = app.state.storage?.v2.get(`note/${objectId}`);
      if (stored) return stored.data;
    }
    if (String(note.owner) !== creatorId) continue;
    for (const f of note.files || []) {
      if (f.objectId === objectId && f.file) return Buffer.from(f.file.base64, 'base64');
      const thumbId = f.thumbObjectId ?? f.thumb?.objectId;
      if (thumbId !== undefined && thumbId === objectId && f.thumb) return Buffer.from(f.thumb.base64, 'base64');
    }
  }
  return null;
}

export function register(app) {
  const s = () => areaState(app);

  app.route('GET', /^\/(?<creatorId>[1-9][0-9]*)\/(?<objectId>[A-Za-z0-9_-]+)$/, (req) => {
    const key = pathKey(req.params.creatorId, req.params.objectId);
    const entry = { host: req.host, method: req.method, path: req.path, headers: { ...req.headers } };
    const answer = (reply) => {
      s().log.push({ ...entry, status: reply.drop ? 0 : reply.status });
      return reply;
    };
    if (s().failing.has(key)) {
      const status = s().failing.get(key);
      return answer(status ? { status, body: 'made to fail', contentType: 'text/plain' } : { drop: true });
    }
    const bytes = s().put.get(key) ?? noteFileBytes(app, req.params.creatorId, req.params.objectId);
    if (!bytes) return answer({ status: 404, body: 'no such post file', contentType: 'text/plain' });
    return answer({ status: 200, body: bytes, contentType: 'application/octet-stream' });
  });

  // Keeps bytes under a creator and object id: {creatorId, objectId, base64}.
  app.control('postfiles.put', ({ creatorId, objectId, base64 }) => {
    s().put.set(pathKey(String(creatorId), String(objectId)), Buffer.from(base64 || '', 'base64'));
    return true;
  });
  // Makes one path fail until restored: {creatorId, objectId, status? (503; 0 drops the connection)}.
  app.control('postfiles.fail', ({ creatorId, objectId, status = 503 }) => {
    s().failing.set(pathKey(String(creatorId), String(objectId)), Number(status));
    return true;
  });
  app.control('postfiles.restore', ({ creatorId, objectId }) => s().failing.delete(pathKey(String(creatorId), String(objectId))));
  // The post file requests answered so far, oldest first: host, method, path, headers, status.
  app.control('postfiles.log', () => s().log);
  app.control('postfiles.clearLog', () => { s().log = []; return true; });
}
