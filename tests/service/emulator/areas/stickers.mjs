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

const OK = 1;
const NO_SUCH_PACKAGE = 2;
const NO_SUCH_PRODUCT = 3;
const NO_SUCH_STICKER = 4;
const STICKER_EXISTS = 5;
// The set id under which custom stickers are listed.
const CUSTOM_SET = 9999;

// One keyword entry of a package: the sticker it names and the word it is suggested under.
const keyword = (productId, stickerId, word, version) => ({ productId, stickerId, name: word, keyword: word, version });

function product(id, name, count) {
  return {
    productId: id,
    name,
    price: 0,
    animated: id.endsWith('a'),
    stickers: Array.from({ length: count }, (_, i) => ({ stickerId: `${id}-${i + 1}`, key: `${id}/${i + 1}.webp` })),
  };
}

function areaState(app) {
  if (!app.state.stickers) {
    const products = new Map();
    for (const p of [product('p-1', 'Cats', 3), product('p-2', 'Dogs', 2), product('p-3a', 'Waves', 4)]) {
      products.set(p.productId, p);
    }
    app.state.stickers = {
      shopVersion: 3,
      products, // product id -> product
      keywords: new Map([ // language -> [keyword entries]
        ['en', [keyword(1, 'p-1-1', 'hello', 1), keyword(2, 'p-2-1', 'hello', 2), keyword(1, 'p-1-3', 'love', 1)]],
        ['zht', [keyword(1, 'p-1-1', '你好', 1)]],
        ['zhs', [keyword(1, 'p-1-1', '你好', 1)]],
      ]),
      mine: new Map(), // account -> [product ids]
      custom: new Map(), // sticker id -> {stickerId, gifId, creator, createTime}
      collections: new Map(), // account -> [sticker ids]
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
  app.control('stickers.setMine', ({ account, productIds }) => { s().mine.set(lower(account), [...productIds]); return true; });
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
    const products = Number(req.params.version) < current ? [...s().products.values()] : [];
    return app.ok({ status: OK, version: current, products });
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
