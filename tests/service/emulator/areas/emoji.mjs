// The public file host's animated emoji: the metadata document "/emoji/metadata.json" and one GIF
// per emoji under "/emoji/original/<name>.gif". The host answers without any of the service's
// headers. The catalogue is small; its names are those of the program's own emoji pictures.
const TINY_GIF = Buffer.from('R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==', 'base64');

function defaultCatalogue() {
  const entries = [
    ['1', 'emoji_ok_hand', ['ok', 'hand', 'fine']],
    ['2', 'emoji_downcast_face_with_sweat', ['sweat', 'sad', 'face']],
    ['3', 'emoji_cyanheart', ['heart', 'love']],
    ['5', 'emoji_face_with_tears_of_joy', ['joy', 'laugh', 'smile', 'face']],
    ['6', 'emoji_smiling_face_with_heart_eyes', ['smile', 'love', 'heart eyes']],
    ['7', 'emoji_face_with_symbols_on_mouth', ['angry', 'swear']],
    ['8', 'emoji_partying_face', ['party', 'celebrate']],
    ['9', 'emoji_face_screaming_in_fear', ['fear', 'scream']],
    ['10', 'emoji_loudly_crying_face', ['cry', 'sad']],
    ['11', 'emoji_smiling_face_with_sunglasses', ['cool', 'Smiling', 'sunglasses']],
  ];
  return { version: 20240617, emojis: entries.map(([value, name, keywords]) => ({ value, name, keywords })) };
}

function areaState(app) {
  if (!app.state.emoji) {
    // metadataBody: raw bytes served instead of the document (null: the document as JSON).
    app.state.emoji = { catalogue: defaultCatalogue(), metadataBody: null, gifs: new Map() };
  }
  return app.state.emoji;
}

export function register(app) {
  const s = () => areaState(app);

  // --- Test commands ---
  // Replaces the document ({document}: any JSON value) or serves raw bytes ({base64}).
  app.control('emoji.setMetadata', ({ document, base64 }) => {
    if (base64 !== undefined) s().metadataBody = Buffer.from(base64, 'base64');
    else { s().metadataBody = null; s().catalogue = document; }
    return true;
  });
  // The bytes served for one name ({name, base64}); names without bytes get the tiny GIF.
  app.control('emoji.setGif', ({ name, base64 }) => { s().gifs.set(String(name), Buffer.from(base64, 'base64')); return true; });
  // The names whose answer breaks off: status 200, a length promised and half of it sent.
  app.control('emoji.breakGif', ({ name }) => { s().broken = [...(s().broken ?? []), String(name)]; return true; });

  app.route('GET', '/emoji/metadata.json', () => {
    if (s().metadataBody) return { status: 200, body: s().metadataBody, contentType: 'application/json' };
    return { status: 200, json: s().catalogue };
  });

  app.route('GET', /^\/emoji\/original\/(?<file>[^/?]+)\.gif$/, (req) => {
    let name;
    try { name = decodeURIComponent(req.params.file); } catch { return { status: 404, body: '' }; }
    const listed = Array.isArray(s().catalogue?.emojis) && s().catalogue.emojis.some((e) => e && e.name === name);
    if (!listed && !s().gifs.has(name)) return { status: 404, body: 'no such emoji', contentType: 'text/plain' };
    const body = s().gifs.get(name) ?? TINY_GIF;
    if ((s().broken ?? []).includes(name)) {
      return { status: 200, body: body.subarray(0, body.length >> 1), contentType: 'image/gif',
        headers: { 'content-length': String(body.length), connection: 'close' } };
    }
    return { status: 200, body, contentType: 'image/gif' };
  });
}
