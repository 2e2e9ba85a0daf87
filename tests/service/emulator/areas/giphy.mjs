// The GIF service's public API, as the client asks it on its own host ("giphyApiHost"): search by
// term ("/v1/gifs/search", q, limit, offset) and one GIF by id ("/v1/gifs/<id>"), each checked for
// the deployment's API key ("giphyApiKey" of config/deployment.json). The GIFs are real animated
// GIF files made at start (lib/gifencode.mjs), served on the host that was asked under
// "/media/<id>/<rendition>.gif". No service headers are read or needed.
import { readFileSync } from 'node:fs';
import { encodeGif, slidingBar } from '../lib/gifencode.mjs';

const deploymentFile = new URL('../../../../config/deployment.json', import.meta.url);

// id, title, tags, fixed-height width (the height is 200), colours.
const CATALOGUE = [
  ['EmuLolCat01', 'laughing cat', ['lol', 'cat', 'funny'], 266, [[250, 200, 40], [40, 40, 40]]],
  ['EmuLolDog02', 'laughing dog', ['lol', 'dog'], 200, [[90, 160, 250], [255, 255, 255]]],
  ['EmuLolOwl03', 'owl giggles', ['lol', 'owl'], 150, [[120, 200, 120], [90, 40, 20]]],
  ['EmuCheer04', 'cheering crowd', ['cheer', 'happy'], 356, [[230, 60, 90], [250, 250, 120]]],
  ['EmuCry05', 'crying cloud', ['cry', 'sad'], 180, [[150, 150, 170], [30, 60, 200]]],
  // One for each picker tab the ones above leave empty.
  ['EmuRollEyes06', 'eyes rolling', ['rolleyes'], 240, [[200, 120, 220], [20, 20, 80]]],
  ['EmuMeme07', 'classic meme', ['meme'], 300, [[250, 140, 60], [30, 30, 30]]],
  ['EmuLove08', 'floating hearts', ['love'], 220, [[250, 170, 190], [210, 20, 60]]],
  ['EmuSmile09', 'big smile', ['smile'], 260, [[60, 200, 200], [250, 220, 0]]],
];

function keyOf() {
  try { return JSON.parse(readFileSync(deploymentFile, 'utf8')).giphyApiKey ?? ''; } catch { return ''; }
}

// Kept beside the service's state, not in it: the GIF service is not the messaging service, and
// a kept state must not carry an old key.
function makeState() {
  return {
    key: keyOf(),
    gifs: CATALOGUE.map(([id, title, tags, width, colours]) => ({ id, title, tags, width, colours })),
    files: new Map(),
  };
}

// Renditions the client reads, sized from the fixed-height one as the service sizes them.
const RENDITIONS = {
  fixed_height: (w) => [w, 200], fixed_height_still: (w) => [w, 200], fixed_height_downsampled: (w) => [w, 200],
  fixed_width: (w) => [200, Math.round(200 * 200 / w)], fixed_width_still: (w) => [200, Math.round(200 * 200 / w)],
  fixed_width_downsampled: (w) => [200, Math.round(200 * 200 / w)],
  original: (w) => [w * 2, 400], original_still: (w) => [w * 2, 400],
  fixed_height_small: (w) => [Math.round(w / 2), 100], downsized_small: (w) => [w, 200],
  preview_gif: (w) => [Math.round(w / 4), 50],
};

function gifObject(gif, base) {
  const images = {};
  for (const [name, size] of Object.entries(RENDITIONS)) {
    const [width, height] = size(gif.width);
    const url = `${base}/media/${gif.id}/${name}.gif`;
    // The service writes sizes as texts.
    images[name] = { url, width: String(width), height: String(height) };
    if (name.startsWith('fixed_') && !name.endsWith('still') && !name.endsWith('small')) images[name].mp4 = `${base}/media/${gif.id}/${name}.mp4`;
  }
  images.original.size = String(gif.width * 1000);
  images.original.frames = '3';
  return {
    type: 'gif', id: gif.id, url: `${base}/gifs/${gif.id}`, bitly_url: `${base}/b/${gif.id}`,
    bitly_gif_url: `${base}/b/${gif.id}`, embed_url: `${base}/embed/${gif.id}`, username: 'emulator',
    source: '', rating: 'g', title: gif.title, trending_datetime: '2024-06-17 10:20:30', images,
  };
}

function meta(status = 200, msg = 'OK') {
  return { status, msg, response_id: `emu${Date.now().toString(36)}` };
}

function keyRefusal(req, s) {
  if (!req.query.api_key) return { status: 401, json: { message: 'No API key found in request.' } };
  if (req.query.api_key !== s.key) return { status: 403, json: { message: 'Invalid authentication credentials' } };
  return null;
}

function count(text, fallback) {
  const n = Number(text);
  return Number.isInteger(n) && n >= 0 ? n : fallback;
}

export function register(app) {
  const state = makeState();
  const s = () => state;
  const base = (req) => `https://${req.host}:${app.port}`;

  // --- Test commands ---
  // The key the API takes ({key}); the deployment's by default.
  app.control('giphy.setKey', ({ key }) => { s().key = String(key ?? ''); return true; });
  // The catalogue's ids, titles and tags.
  app.control('giphy.catalogue', () => s().gifs.map(({ id, title, tags, width: w }) => ({ id, title, tags, width: w })));

  app.route('GET', '/v1/gifs/search', (req) => {
    const refused = keyRefusal(req, s());
    if (refused) return refused;
    const term = String(req.query.q ?? '').trim().toLowerCase();
    const limit = Math.min(count(req.query.limit, 25), 50);
    const offset = count(req.query.offset, 0);
    const found = term ? s().gifs.filter((g) => g.tags.includes(term) || g.title.split(' ').includes(term)) : [];
    const page = found.slice(offset, offset + limit);
    return {
      status: 200,
      json: {
        data: page.map((g) => gifObject(g, base(req))),
        pagination: { total_count: found.length, count: page.length, offset },
        meta: meta(),
      },
    };
  });

  app.route('GET', /^\/v1\/gifs\/(?<id>[^/]+)$/, (req) => {
    const refused = keyRefusal(req, s());
    if (refused) return refused;
    const gif = s().gifs.find((g) => g.id === req.params.id);
    if (!gif) return { status: 404, json: { data: {}, meta: meta(404, 'Not Found') } };
    return { status: 200, json: { data: gifObject(gif, base(req)), meta: meta() } };
  });

  app.route('GET', /^\/media\/(?<id>[A-Za-z0-9]+)\/(?<rendition>[a-z_]+)\.gif$/, (req) => {
    const gif = s().gifs.find((g) => g.id === req.params.id);
    const size = RENDITIONS[req.params.rendition];
    if (!gif || !size) return { status: 404, body: 'no such GIF', contentType: 'text/plain' };
    const name = `${gif.id}/${req.params.rendition}`;
    if (!s().files.has(name)) {
      const [w, h] = size(gif.width);
      s().files.set(name, encodeGif(w, h, gif.colours, slidingBar(w, h)));
    }
    return { status: 200, body: s().files.get(name), contentType: 'image/gif' };
  });
}
