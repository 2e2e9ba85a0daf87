// A small encoder of animated GIF files (GIF89a, a looping animation of solid-coloured frames with
// a moving bar), enough for real pictures that decoders play frame by frame. The image data uses
// 7-bit codes without compression: a clear code before every run of 126 pixels keeps every code
// 8 bits wide, so each code is one byte.

const PALETTE_BITS = 7;
const CLEAR = 1 << PALETTE_BITS;
const END = CLEAR + 1;
const RUN = CLEAR - 2;

function u16(n) { return [n & 0xff, (n >> 8) & 0xff]; }

function subBlocks(bytes) {
  const out = [];
  for (let i = 0; i < bytes.length; i += 255) {
    const chunk = bytes.slice(i, i + 255);
    out.push(chunk.length, ...chunk);
  }
  out.push(0);
  return out;
}

function imageData(indices) {
  const codes = [];
  for (let i = 0; i < indices.length; i += RUN) {
    codes.push(CLEAR);
    for (let j = i; j < Math.min(i + RUN, indices.length); j++) codes.push(indices[j]);
  }
  codes.push(END);
  return [PALETTE_BITS, ...subBlocks(codes)];
}

// colours: [r, g, b] triples (at most 127 used); frames: arrays of width*height palette indices.
export function encodeGif(width, height, colours, frames, delayCentiseconds = 20) {
  const palette = [];
  for (let i = 0; i < CLEAR; i++) palette.push(...(colours[i] ?? [0, 0, 0]));
  const bytes = [
    ...Buffer.from('GIF89a'), ...u16(width), ...u16(height),
    0x80 | ((PALETTE_BITS - 1) << 4) | (PALETTE_BITS - 1), 0, 0, ...palette,
    // Loops for ever.
    0x21, 0xff, 11, ...Buffer.from('NETSCAPE2.0'), 3, 1, 0, 0, 0,
  ];
  for (const frame of frames) {
    bytes.push(0x21, 0xf9, 4, 0x04, ...u16(delayCentiseconds), 0, 0);
    bytes.push(0x2c, 0, 0, 0, 0, ...u16(width), ...u16(height), 0);
    bytes.push(...imageData(frame));
  }
  bytes.push(0x3b);
  return Buffer.from(bytes);
}

// Frames of one background colour with a bar of the other sliding across.
export function slidingBar(width, height, frameCount = 3) {
  const frames = [];
  const bar = Math.max(1, Math.floor(width / frameCount));
  for (let f = 0; f < frameCount; f++) {
    const indices = new Array(width * height);
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) indices[y * width + x] = x >= f * bar && x < (f + 1) * bar ? 1 : 0;
    }
    frames.push(indices);
  }
  return frames;
}
