// The sticker shop and the accounts' custom stickers. The shop keeps its products under a list
// version and a keyword package (sticker suggestions) per language: a list of keywords, each with
// the version it was changed in, the package's version being the highest. An account keeps the
// list of sticker sets it owns. Custom stickers are made from GIFs by one account and may be copied
// into the collection of another; the collection is listed as one set (CUSTOM_SET).
//
// Shop calls carry the bearer login token and name the account in "user_name" (the product list
// names it by the user id in its path instead); custom-sticker calls are signed for the account as
// well. Either must be the token's own account.
import { randomBytes } from 'node:crypto';
import { crc32, deflateSync } from 'node:zlib';

const OK = 1;
const NO_SUCH_PACKAGE = 2;
const NO_SUCH_PRODUCT = 3;
const NO_SUCH_STICKER = 4;
const STICKER_EXISTS = 5;
// The set id under which custom stickers are listed.
const CUSTOM_SET = 9999;

// One keyword entry of a package: the sticker it names and the word it is suggested under.
const keyword = (productId, stickerId, word, version) => ({ productId, stickerId, name: word, keyword: word, version });

// A shop product as the service lists it: a numeric id, localized texts, a version, and its
// stickers with the cover ("main") and the tab icon ("tab"). Sticker ids carry the kind:
// "st2_" Lottie JSON, "st3_" GIF, else a still PNG.
function product(id, title, count, { version = 1, prefix = '', status = 1 } = {}) {
  return {
    productId: id,
    price: 0,
    status,
    version,
    collectType: 0,
    dlCount: 10 * id,
    hasBought: false,
    local: { eng: { title, description: `${title} stickers` } },
    stickers: [
      { name: 'main', stickerId: `p-${id}-main` },
      { name: 'tab', stickerId: `p-${id}-tab` },
      ...Array.from({ length: count }, (_, i) => ({ name: `${title} ${i + 1}`, stickerId: `${prefix}p-${id}-${i + 1}` })),
    ],
  };
}

// The pictures of the sticker file store: a 4x4 PNG, a 1x1 GIF and a one-layer Lottie animation.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAYAAACp8Z5+AAAAEklEQVR4nGP438DwHxkzkC4AAFBPJ+HrAPilAAAAAElFTkSuQmCC', 'base64');
const GIF = Buffer.from('R0lGODlhAQABAIAAAP8AAP///yH5BAAAAAAALAAAAAABAAEAAAICRAEAOw==', 'base64');
// The Lottie animation moves its purple dot from side to side, so a sticker that plays shows it.
const LOTTIE = Buffer.from(JSON.stringify({
  v: '5.7.4', fr: 30, ip: 0, op: 30, w: 64, h: 64, nm: 'sticker', ddd: 0, assets: [],
  layers: [{
    ddd: 0, ind: 1, ty: 4, nm: 'dot', sr: 1, ip: 0, op: 30, st: 0, bm: 0,
    ks: {
      o: { a: 0, k: 100 }, r: { a: 0, k: 0 }, a: { a: 0, k: [0, 0, 0] }, s: { a: 0, k: [100, 100, 100] },
      p: { a: 1, k: [
        { t: 0, s: [18, 32, 0], i: { x: [0.5], y: [1] }, o: { x: [0.5], y: [0] } },
        { t: 15, s: [46, 32, 0], i: { x: [0.5], y: [1] }, o: { x: [0.5], y: [0] } },
        { t: 30, s: [18, 32, 0] },
      ] },
    },
    shapes: [
      { ty: 'el', p: { a: 0, k: [0, 0] }, s: { a: 0, k: [28, 28] }, nm: 'circle' },
      { ty: 'fl', c: { a: 0, k: [0.5, 0.24, 0.86, 1] }, o: { a: 0, k: 100 }, nm: 'fill' },
    ],
  }],
}));

// An endlessly looping GIF of `side` x `side` whose frames show a disc of each colour in turn on
// a transparent ground. Its LZW data starts the table afresh every two pixels, so every code keeps 3 bits.
function animatedGif(side, colours, delayCs) {
  const palette = [[255, 255, 255], ...colours].slice(0, 4);
  while (palette.length < 4) palette.push([0, 0, 0]);
  const word = (n) => [n & 0xff, (n >> 8) & 0xff];
  const bytes = [...Buffer.from('GIF89a'), ...word(side), ...word(side), 0xf1, 0, 0, ...palette.flat(),
    0x21, 0xff, 11, ...Buffer.from('NETSCAPE2.0'), 3, 1, 0, 0, 0];
  const radius = side * 0.4;
  colours.slice(0, 3).forEach((_, frame) => {
    const codes = [4];
    for (let y = 0; y < side; y++) {
      for (let x = 0; x < side; x++) {
        const inside = (x - side / 2 + 0.5) ** 2 + (y - side / 2 + 0.5) ** 2 <= radius ** 2;
        codes.push(inside ? frame + 1 : 0);
        if ((y * side + x) % 2 === 1) codes.push(4);
      }
    }
    codes.push(5);
    const data = [];
    let acc = 0;
    let bits = 0;
    for (const code of codes) {
      acc |= code << bits;
      bits += 3;
      while (bits >= 8) { data.push(acc & 0xff); acc >>= 8; bits -= 8; }
    }
    if (bits > 0) data.push(acc & 0xff);
    // Each frame replaces the last; the white around the disc is transparent.
    bytes.push(0x21, 0xf9, 4, 0x09, ...word(delayCs), 0, 0, 0x2c, 0, 0, 0, 0, ...word(side), ...word(side), 0, 2);
    for (let at = 0; at < data.length; at += 255) {
      const block = data.slice(at, at + 255);
      bytes.push(block.length, ...block);
    }
    bytes.push(0);
  });
  bytes.push(0x3b);
  return Buffer.from(bytes);
}
const MOVING_GIF = animatedGif(96, [[230, 30, 30], [200, 30, 200], [240, 200, 0]], 25);
// The demo accounts' custom stickers: alice and bob each have one that moves.
const DEMO_CUSTOM = [
  { account: 'alice', stickerId: 'st3_demo-alice-disc', gifId: 'gif-demo-alice-disc' },
  { account: 'bob', stickerId: 'st3_demo-bob-disc', gifId: 'gif-demo-bob-disc' },
];

// A still of one colour, `side` points square, as a PNG.
function solidPng(side, [r, g, b]) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(4);
    head.writeUInt32BE(data.length);
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([Buffer.from(type), data])));
    return Buffer.concat([head, Buffer.from(type), data, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.from([0, ...Array.from({ length: side }, () => [r, g, b]).flat()]);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(Array.from({ length: side }, () => row)))), chunk('IEND', Buffer.alloc(0))]);
}
// The demo sets' stills each have a colour of their own, so their rows and tabs tell them apart;
// other sets show the orange PNG.
const SET_STILLS = new Map([[2, solidPng(8, [150, 100, 60])], [3, solidPng(8, [60, 150, 230])]]);
const stillOf = (setId) => SET_STILLS.get(Number(setId)) ?? PNG;

const PICTURES = { png: { body: PNG, contentType: 'image/png' }, gif: { body: GIF, contentType: 'image/gif' },
  json: { body: LOTTIE, contentType: 'application/json' } };

function areaState(app) {
  if (!app.state.stickers) {
    const products = new Map();
    for (const p of [product(1, 'Cats', 3), product(2, 'Dogs', 2, { version: 2 }),
      product(3, 'Waves', 4, { version: 3, prefix: 'st2_' })]) {
      products.set(String(p.productId), p);
    }
    app.state.stickers = {
      shopVersion: 3,
      products, // product id text -> product
      order: null, // product ids the list names in order (null: the products' own order)
      defaultProducts: [1],
      keywords: new Map([ // language -> [keyword entries]
        ['en', [keyword(1, 'p-1-1', 'hello', 1), keyword(2, 'p-2-1', 'hello', 2), keyword(1, 'p-1-3', 'love', 1)]],
        ['zht', [keyword(1, 'p-1-1', '你好', 1)]],
        ['zhs', [keyword(1, 'p-1-1', '你好', 1)]],
      ]),
      mine: new Map(), // account -> [product ids]
      custom: new Map(), // sticker id -> {stickerId, gifId, creator, createTime}
      collections: new Map(), // account -> [sticker ids]
      failingPictures: new Set(), // "<set id>/<file>" answered with a server error
    };
  }
  return app.state.stickers;
}

const lower = (name) => String(name ?? '').toLowerCase();
const isText = (v) => typeof v === 'string';
const isTextList = (v) => Array.isArray(v) && v.every(isText);
const bodyOf = (req) => (req.json && typeof req.json === 'object' && !Array.isArray(req.json) ? req.json : {});
const status = (code, message) => ({ status: 200, json: { status: code, message } });
const stickerOf = (s) => ({ stickerId: s.stickerId, gifId: s.gifId, createTime: s.createTime });
const versionOf = (entries) => entries.reduce((v, e) => Math.max(v, Number(e.version) || 0), 0);

export function register(app) {
  const s = () => areaState(app);
  const collectionOf = (name) => {
    if (!s().collections.has(name)) s().collections.set(name, []);
    return s().collections.get(name);
  };

  // The token's account, which "user_name" must name.
  function shopCaller(req) {
    const account = app.auth.token(req);
    const named = req.headers.user_name;
    if (named === undefined || lower(named) !== account.name) {
      return { refused: app.fail(401, { status: 0, message: 'user_name does not belong to this token' }) };
    }
    return { account };
  }

  // Signed for an account, which must be the token's own.
  function customCaller(req) {
    const signedName = app.auth.signed(req);
    const account = app.auth.token(req);
    if (signedName === null || lower(signedName) !== account.name) {
      return { refused: app.fail(401, { status: 0, message: 'signature does not belong to this token' }) };
    }
    return { account };
  }

  // --- Test commands ---
  // A custom sticker made by `account`: {account, stickerId?, gifId?}; answers the sticker.
  app.control('stickers.addCustom', ({ account, stickerId, gifId }) => {
    const sticker = {
      stickerId: stickerId ?? `st3_${randomBytes(4).toString('hex')}`,
      gifId: gifId ?? `gif-${randomBytes(4).toString('hex')}`,
      creator: lower(account),
      createTime: Date.now(),
    };
    s().custom.set(sticker.stickerId, sticker);
    collectionOf(sticker.creator).push(sticker.stickerId);
    return stickerOf(sticker);
  });
  // The demo accounts' custom stickers, once (a kept state has them already).
  app.control('stickers.seedDemo', () => DEMO_CUSTOM.map(({ account, stickerId, gifId }) => {
    if (!s().custom.has(stickerId)) {
      s().custom.set(stickerId, { stickerId, gifId, creator: account, createTime: Date.now() });
    }
    if (!collectionOf(account).includes(stickerId)) collectionOf(account).push(stickerId);
    return stickerOf(s().custom.get(stickerId));
  }));
  // Takes a sticker out of an account's collection, as the account's other devices may.
  app.control('stickers.removeCustom', ({ account, stickerId }) => {
    const collection = collectionOf(lower(account));
    const at = collection.indexOf(stickerId);
    if (at >= 0) collection.splice(at, 1);
    return at >= 0;
  });
  // Replaces a language's keyword package: {language, keywords: [{productId, stickerId, name,
  // keyword, version}]}; an empty list leaves the language with an empty package.
  app.control('stickers.setKeywords', ({ language, keywords }) => {
    s().keywords.set(String(language), Array.isArray(keywords) ? keywords : []);
    return { version: versionOf(s().keywords.get(String(language))) };
  });
  // Adds or replaces a product ({productId, title, count, version, prefix, status}); the shop's
  // version follows the highest product version.
  app.control('stickers.putProduct', ({ productId, title = `Set ${productId}`, count = 2, version, prefix = '', status = 1 }) => {
    const made = product(Number(productId), title, count, { version: version ?? s().shopVersion + 1, prefix, status });
    s().products.set(String(made.productId), made);
    s().shopVersion = Math.max(s().shopVersion, made.version);
    return made;
  });
  // The list's "order" ({order: [ids]} or null) and "defaultProducts" ({defaultProducts: [ids]}).
  app.control('stickers.setOrder', ({ order }) => { s().order = Array.isArray(order) ? order : null; return true; });
  app.control('stickers.setDefaults', ({ defaultProducts }) => { s().defaultProducts = defaultProducts ?? []; return true; });
  app.control('stickers.setMine', ({ account, productIds }) => { s().mine.set(lower(account), [...productIds]); return true; });
  // Makes one picture of the file store answer 500 ({setId, file: "p-1-2.png"}), or answers it
  // again ({..., failing: false}).
  app.control('stickers.failPicture', ({ setId, file, failing = true }) => {
    const key = `${setId}/${file}`;
    if (failing) s().failingPictures.add(key); else s().failingPictures.delete(key);
    return true;
  });
  app.control('stickers.state', ({ account }) => ({
    shopVersion: s().shopVersion,
    mine: s().mine.get(lower(account)) ?? [],
    collection: (s().collections.get(lower(account)) ?? []).map((id) => stickerOf(s().custom.get(id))),
    stickers: [...s().custom.values()],
  }));

  // --- Shop ---
  app.route('GET', '/stickershop/package/keyword', (req) => {
    const { refused } = shopCaller(req);
    if (refused) return refused;
    const { language, version } = req.query;
    if (!isText(language) || !language || !/^[0-9]+$/.test(version ?? '')) {
      return app.fail(400, { status: 0, message: 'language or version missing' });
    }
    const entries = s().keywords.get(language);
    if (!entries) return status(NO_SUCH_PACKAGE, 'no keyword package for this language');
    // Version 0 asks for the whole package; any other version for the entries changed since.
    const since = Number(version);
    const changed = since === 0 ? entries : entries.filter((e) => (Number(e.version) || 0) > since);
    return app.ok({ status: OK, language, version: versionOf(entries), package: changed });
  });

  app.route('GET', '/stickershop/v2/product/mine', (req) => {
    const { account, refused } = shopCaller(req);
    if (refused) return refused;
    return app.ok({ status: OK, productIds: s().mine.get(account.name) ?? [] });
  });

  // Replaces the account's list of sticker sets; every id must be a product of the shop.
  app.route('POST', '/stickershop/v2/product/mine', (req) => {
    const { account, refused } = shopCaller(req);
    if (refused) return refused;
    const { productIds } = bodyOf(req);
    if (!isTextList(productIds)) return app.fail(400, { status: 0, message: 'productIds missing or malformed' });
    const unknown = productIds.filter((id) => !s().products.has(id));
    if (unknown.length) return app.ok({ status: NO_SUCH_PRODUCT, message: 'no such product', productIds: unknown });
    s().mine.set(account.name, [...new Set(productIds)]);
    return app.ok({ status: OK });
  });

  // Details of the known products among the ids, in the order asked.
  app.route('POST', '/stickershop/v2/product/detail/batch', (req) => {
    const { refused } = shopCaller(req);
    if (refused) return refused;
    const { productIds } = bodyOf(req);
    if (!isTextList(productIds)) return app.fail(400, { status: 0, message: 'productIds missing or malformed' });
    return app.ok({ status: OK, products: productIds.filter((id) => s().products.has(id)).map((id) => s().products.get(id)) });
  });

  app.route('GET', '/stickershop/v2/product/detail', (req) => {
    const { refused } = shopCaller(req);
    if (refused) return refused;
    const { productId } = req.query;
    if (!isText(productId) || !productId) return app.fail(400, { status: 0, message: 'productId missing' });
    const found = s().products.get(productId);
    if (!found) return status(NO_SUCH_PRODUCT, 'no such product');
    return app.ok({ status: OK, product: found });
  });

  // The product list of the shop; products only when the caller's version is older. Its pattern
  // also matches "/stickershop/v2/product/mine", so it is registered after the literal paths.
  app.route('GET', '/stickershop/:userId/product/:version', (req) => {
    const account = app.auth.token(req);
    if (String(req.params.userId) !== String(account.userId)) {
      return app.fail(401, { status: 0, message: 'token does not belong to this user id' });
    }
    if (!/^[0-9]+$/.test(req.params.version)) return app.fail(400, { status: 0, message: 'version malformed' });
    const current = s().shopVersion;
    const since = Number(req.params.version);
    // Only the products changed since the caller's version; "order" and the defaults always.
    const products = [...s().products.values()].filter((p) => p.version > since);
    const order = s().order ?? [...s().products.values()].map((p) => p.productId);
    return app.ok({ status: OK, version: current, products, order, defaultProducts: s().defaultProducts });
  });

  // --- Sticker file store: the products' pictures, "<set id>/<sticker id>.png|.json|.gif" ---
  app.route('GET', '/StickerProduct/:setId/:file', (req) => {
    const found = s().products.get(String(req.params.setId));
    const match = /^([A-Za-z0-9_-]+)\.(png|json|gif)$/.exec(String(req.params.file));
    // Custom stickers are kept under their set id: a still and the GIF they were made from.
    if (String(req.params.setId) === String(CUSTOM_SET) && match && s().custom.has(match[1])) {
      if (match[2] === 'json') return { status: 404, body: Buffer.from('no such picture'), contentType: 'text/plain' };
      return { status: 200, ...(match[2] === 'gif' ? { body: MOVING_GIF, contentType: 'image/gif' } : PICTURES.png) };
    }
    if (!found || !match || !found.stickers.some((st) => st.stickerId === match[1])) {
      return { status: 404, body: Buffer.from('no such picture'), contentType: 'text/plain' };
    }
    if (s().failingPictures.has(`${req.params.setId}/${req.params.file}`)) {
      return { status: 500, body: Buffer.from('picture store failure'), contentType: 'text/plain' };
    }
    if (match[2] === 'png') return { status: 200, body: stillOf(req.params.setId), contentType: 'image/png' };
    return { status: 200, ...PICTURES[match[2]] };
  });

  // --- Custom stickers ---
  app.route('GET', '/stickershop/v3/custom', (req) => {
    const { account, refused } = customCaller(req);
    if (refused) return refused;
    return app.ok({
      status: OK,
      productId: CUSTOM_SET,
      stickers: collectionOf(account.name).map((id) => stickerOf(s().custom.get(id))),
    });
  });

  // Saves another account's custom sticker into the caller's collection (once).
  app.route('POST', '/stickershop/v3/custom/copy', (req) => {
    const { account, refused } = customCaller(req);
    if (refused) return refused;
    const { stickerId } = bodyOf(req);
    if (!isText(stickerId) || !stickerId) return app.fail(400, { status: 0, message: 'stickerId missing' });
    const sticker = s().custom.get(stickerId);
    if (!sticker) return status(NO_SUCH_STICKER, 'no such sticker');
    const collection = collectionOf(account.name);
    if (!collection.includes(stickerId)) collection.push(stickerId);
    return app.ok({ status: OK, sticker: stickerOf(sticker) });
  });

  app.route('DELETE', '/stickershop/v3/custom/:stickerId', (req) => {
    const { account, refused } = customCaller(req);
    if (refused) return refused;
    const collection = collectionOf(account.name);
    const at = collection.indexOf(req.params.stickerId);
    if (at < 0) return status(NO_SUCH_STICKER, 'no such sticker in the collection');
    collection.splice(at, 1);
    return app.ok({ status: OK });
  });

  app.route('POST', '/stickershop/v3/custom/create', (req) => {
    const { account, refused } = customCaller(req);
    if (refused) return refused;
    const { gifId, stickerId } = bodyOf(req);
    if (!isText(gifId) || !gifId || !isText(stickerId) || !stickerId) {
      return app.fail(400, { status: 0, message: 'gifId or stickerId missing' });
    }
    if (s().custom.has(stickerId)) return status(STICKER_EXISTS, 'sticker exists');
    const sticker = { stickerId, gifId, creator: account.name, createTime: Date.now() };
    s().custom.set(stickerId, sticker);
    collectionOf(account.name).push(stickerId);
    return app.ok({ status: OK, sticker: stickerOf(sticker) });
  });
}
