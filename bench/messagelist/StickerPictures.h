#pragma once
// Animated sticker files as a sticker set holds them, drawn in code: GIF stickers of full-colour
// frames on a transparent ground (Qt reads GIFs but cannot write them, so they are encoded here,
// LZW and all), and Lottie stickers of a dozen animated shape layers on a 512-point canvas, as
// the vector stickers of a set are made. A face bounces, blinks and turns while stars and
// confetti fly round it, so each frame decodes or renders what a real sticker's does.
#include <QByteArray>
#include <QImage>
#include <QList>

namespace bench {

// Frame `frame` of `frames` of the animated face at the size (premultiplied ARGB, transparent
// ground); `seed` picks its colours.
QImage drawStickerFrame(QSize size, int frame, int frames, int seed);

// A GIF89a of the frames, each shown `delayCentiseconds`, looping for ever, one transparent
// colour (pixels under half alpha) and the rest on a 6 x 7 x 6 colour cube; every frame
// replaces the one before (disposal to the background).
QByteArray encodeGif(const QList<QImage>& frames, int delayCentiseconds);

// A Lottie animation of `frames` frames at `fps` on a 512 x 512 canvas; `seed` picks its colours.
QByteArray makeStickerLottie(int frames, int fps, int seed);

}  // namespace bench
