/*
 * Draws one animated motif in two independent ways. The raster way paints each frame, maps its
 * pixels to a fixed palette and packs the indexes with LZW into a GIF. The vector way builds JSON
 * text from the inside out: small helpers return finished fragments, which groups, layers and at
 * last the document wrap. The two share the confetti count and constants but no drawing code, so a
 * change to the look has to be made in both.
 */
#include "StickerPictures.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace bench {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kCanvas = 512;
// The hues of the pieces lie 45 degrees apart, so eight of them go once round the colour circle.
constexpr int kConfetti = 8;

// --- GIF ---

// Index 0 is the transparent colour; 1 to 252 the colour cube.
constexpr int kRedLevels = 6;
// 6 x 7 x 6 makes 252 colours; with index 0 they must fit the 256 values of a byte, and a seventh
// level of blue would already give 294.
constexpr int kGreenLevels = 7;
constexpr int kBlueLevels = 6;

// Rounds each channel to its nearest level, then numbers the cell with blue running fastest. For
// (128, 128, 0) the levels are 3, 3 and 0, so the index is 1 + (3 * 7 + 3) * 6 + 0 = 145; white
// gives the last one, 252.
int cubeIndex(QRgb pixel) {
  const int r = (qRed(pixel) * (kRedLevels - 1) + 127) / 255;
  const int g = (qGreen(pixel) * (kGreenLevels - 1) + 127) / 255;
  const int b = (qBlue(pixel) * (kBlueLevels - 1) + 127) / 255;
  return 1 + (r * kGreenLevels + g) * kBlueLevels + b;
}

// The inverse for indexes 1 to 252, to the level's own colour: 145 becomes levels 3, 3, 0 and so
// (153, 127, 0). The order of the divisions must match cubeIndex, or the palette and the pixels
// part ways.
QRgb cubeColor(int index) {
  const int i = index - 1;
  const int b = i % kBlueLevels;
  const int g = (i / kBlueLevels) % kGreenLevels;
  const int r = i / (kBlueLevels * kGreenLevels);
  return qRgb(r * 255 / (kRedLevels - 1), g * 255 / (kGreenLevels - 1), b * 255 / (kBlueLevels - 1));
}

// Codes of variable width, least significant bit first, in sub-blocks of at most 255 bytes.
class CodeWriter {
 public:
  // New bits go in above those still waiting. At most 7 wait between calls, so a 12-bit code needs
  // 19 of the 32 bits. Putting 256 at width 9 writes a zero byte and leaves a single 1 bit for the
  // next code.
  void put(int code, int width) {
    bits_ |= quint32(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      bytes_.append(char(bits_ & 0xff));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  // Pads the last byte with zero bits, so it belongs after the last code. Each sub-block is led by
  // its length and an empty one ends the data: 600 bytes become blocks of 255, 255 and 90, 604
  // bytes in all.
  QByteArray blocks() {
    if (count_ > 0) bytes_.append(char(bits_ & 0xff));
    bits_ = 0;
    count_ = 0;
    QByteArray out;
    for (qsizetype at = 0; at < bytes_.size(); at += 255) {
      const QByteArray block = bytes_.mid(at, 255);
      out.append(char(block.size()));
      out.append(block);
    }
    out.append(char(0));
    return out;
  }

 private:
  QByteArray bytes_;
  quint32 bits_ = 0;
  int count_ = 0;
};

// GIF's LZW of 8-bit indexes: codes widen as the table grows, the table starts again when full.
QByteArray lzw(const std::vector<quint8>& indexes) {
  constexpr int kMinCodeSize = 8;
  constexpr int kClear = 1 << kMinCodeSize;
  constexpr int kEnd = kClear + 1;
  constexpr int kMaxCode = 4095;
  CodeWriter out;
  std::unordered_map<quint32, int> table;
  int width = kMinCodeSize + 1;
  int next = kEnd + 1;
  out.put(kClear, width);
  int prefix = indexes.empty() ? 0 : indexes[0];
  for (size_t i = 1; i < indexes.size(); ++i) {
    // `prefix` is the code of the longest run matched so far, at most 12 bits, so shifted by 8 it
    // leaves room for the next index. The indexes 7, 7, 7 come out as clear, 7, 258, end: the pair
    // (7, 7) is entered as 258 and found again at once.
    const quint32 key = (quint32(prefix) << 8) | indexes[i];
    const auto found = table.find(key);
    if (found != table.end()) {
      prefix = found->second;
      continue;
    }
    out.put(prefix, width);
    // The reader widens its codes once its table reaches the width's limit.
    if (next >= (1 << width) && width < 12) ++width;
    // The table is dropped before code 4095 is given out, so no code outgrows 12 bits. The clear
    // code still goes out at the old width; only after it do both ends return to 9 bits.
    if (next >= kMaxCode) {
      out.put(kClear, width);
      table.clear();
      width = kMinCodeSize + 1;
      next = kEnd + 1;
    } else {
      table.emplace(key, next++);
    }
    prefix = indexes[i];
  }
  // The run still open is written here. The reader adds an entry after it as after other codes, so
  // the end code may need one bit more: with `next` at 512 it is 10 bits wide.
  out.put(prefix, width);
  if (next >= (1 << width) && width < 12) ++width;
  out.put(kEnd, width);
  return out.blocks();
}

// --- Lottie ---

// Lottie readers take a shape's "ty" before its other keys, so the text is written in order
// (QJsonObject would sort the keys).
using Members = std::initializer_list<std::pair<const char*, QString>>;

// The values go in as they are and must be finished JSON already. One `arg` call fills both places
// in a single pass, so a percent sign inside a value is not taken for a place marker.
QString object(Members members) {
  QStringList parts;
  for (const auto& [key, value] : members) parts << QStringLiteral("\"%1\":%2").arg(QLatin1String(key), value);
  return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString list(const QStringList& items) {
  return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString number(double v) {
  return QString::number(v, 'g', 10);
}

QString text(const char* value) {
  return QStringLiteral("\"%1\"").arg(QLatin1String(value));
}

QString values(std::initializer_list<double> numbers) {
  QStringList items;
  for (const double v : numbers) items << number(v);
  return list(items);
}

// A property that does not move: still(number(100)) gives {"a":0,"k":100}. The flag "a" tells
// readers whether "k" is a value or, as in moving(), a list of keyframes.
QString still(const QString& value) {
  return object({{"a", number(0)}, {"k", value}});
}

// Keyframes at the given frames with eased steps between them.
QString moving(const std::vector<std::pair<double, QString>>& keys) {
  // The keys must come in ascending time. Handles describe the step to the following key, so the
  // last key goes without them.
  const QString ease = object({{"x", values({0.5})}, {"y", values({0.5})}});
  QStringList frames;
  for (size_t k = 0; k < keys.size(); ++k) {
    if (k + 1 < keys.size())
      frames << object({{"t", number(keys[k].first)}, {"s", keys[k].second}, {"i", ease}, {"o", ease}});
    else
      frames << object({{"t", number(keys[k].first)}, {"s", keys[k].second}});
  }
  return object({{"a", number(1)}, {"k", list(frames)}});
}

// Channels run from 0 to 1, and the colour's own alpha is dropped; opacity is set apart, in
// percent, by fill and stroke.
QString rgba(const QColor& c) {
  return values({c.redF(), c.greenF(), c.blueF(), 1});
}

QString fill(const QColor& c) {
  return object({{"ty", text("fl")}, {"c", still(rgba(c))}, {"o", still(number(100))}, {"r", number(1)}});
}

QString stroke(const QColor& c, double width) {
  return object({{"ty", text("st")},
                 {"c", still(rgba(c))},
                 {"o", still(number(100))},
                 {"w", still(number(width))},
                 {"lc", number(2)},
                 {"lj", number(2)}});
}

// The list is taken by value, so the caller's stays as it was. The transform appended as last item
// changes nothing: no offset, 100 percent scale, no rotation, full opacity.
QString group(QStringList items) {
  items << object({{"ty", text("tr")},
                   {"p", still(values({0, 0}))},
                   {"a", still(values({0, 0}))},
                   {"s", still(values({100, 100}))},
                   {"r", still(number(0))},
                   {"o", still(number(100))}});
  return object({{"ty", text("gr")}, {"it", list(items)}});
}

QString ellipse(double w, double h, double x = 0, double y = 0) {
  return object({{"ty", text("el")}, {"d", number(1)}, {"s", still(values({w, h}))}, {"p", still(values({x, y}))}});
}

QString star(double outer, double inner) {
  return object({{"ty", text("sr")},
                 {"sy", number(1)},
                 {"d", number(1)},
                 {"pt", still(number(5))},
                 {"p", still(values({0, 0}))},
                 {"r", still(number(0))},
                 {"ir", still(number(inner))},
                 {"is", still(number(0))},
                 {"or", still(number(outer))},
                 {"os", still(number(0))}});
}

QString roundedRect(double w, double h, double radius) {
  return object({{"ty", text("rc")},
                 {"d", number(1)},
                 {"s", still(values({w, h}))},
                 {"p", still(values({0, 0}))},
                 {"r", still(number(radius))}});
}

// An open curve through three points (a smile).
QString curve(QPointF from, QPointF control, QPointF to) {
  // Handles are relative to their own point, and both reach for the same control point. For (-80,
  // 34), (0, 110), (80, 34) the start's outgoing handle is (80, 76) and the end's incoming one
  // (-80, 76); the curve dips to y = 91, not to 110.
  const QString zero = values({0, 0});
  const QString path = object({{"i", list({zero, values({control.x() - to.x(), control.y() - to.y()})})},
                               {"o", list({values({control.x() - from.x(), control.y() - from.y()}), zero})},
                               {"v", list({values({from.x(), from.y()}), values({to.x(), to.y()})})},
                               {"c", QStringLiteral("false")}});
  return object({{"ty", text("sh")}, {"d", number(1)}, {"ks", still(path)}});
}

// The anchor is the origin, so scale and rotation work about the point that `position` places on
// the canvas; shapes are laid out round that origin.
QString layerTransform(const QString& position, const QString& scale, const QString& rotation) {
  return object(
      {{"o", still(number(100))}, {"r", rotation}, {"p", position}, {"a", still(values({0, 0, 0}))}, {"s", scale}});
}

QString layer(int index, int frames, const QString& transform, const QStringList& shapes) {
  return object({{"ddd", number(0)},
                 {"ind", number(index)},
                 {"ty", number(4)},
                 {"nm", QStringLiteral("\"l%1\"").arg(index)},
                 {"sr", number(1)},
                 {"ks", transform},
                 {"ao", number(0)},
                 {"shapes", list(shapes)},
                 {"ip", number(0)},
                 {"op", number(frames)},
                 {"st", number(0)},
                 {"bm", number(0)}});
}

}  // namespace

QImage drawStickerFrame(QSize size, int frame, int frames, int seed) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // `frame` runs from 0 to frames - 1, so t stays below 1. The motions below make whole turns or
  // waves in one loop, so the frame after the last would match the first in shape.
  const double t = frames > 0 ? double(frame) / frames : 0;
  const double w = size.width();
  const double h = size.height();
  const QPointF centre(w / 2, h / 2 - std::sin(t * 2 * kPi) * h * 0.05);
  // Confetti behind the face.
  for (int c = 0; c < kConfetti; ++c) {
    const double angle = (t + double(c) / kConfetti) * 2 * kPi;
    // The doubled angle in y makes a figure of eight, which crosses the middle, behind the face,
    // twice a loop.
    const QPointF at(w / 2 + std::cos(angle) * w * 0.42, h / 2 + std::sin(angle * 2) * h * 0.38);
    p.save();
    p.translate(at);
    p.rotate(angle * 180 / kPi * 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((seed * 53 + c * 45) % 360, 200, 240));
    p.drawRoundedRect(QRectF(-w * 0.03, -h * 0.015, w * 0.06, h * 0.03), 2, 2);
    p.restore();
  }
  p.save();
  p.translate(centre);
  p.rotate(std::sin(t * 2 * kPi) * 12);
  const double r = std::min(w, h) * 0.34;
  QRadialGradient shade(QPointF(-r * 0.3, -r * 0.4), r * 1.4);
  // The hue moves 3 degrees a frame and is back where it began after 120 frames. `seed` must not
  // be negative, as the remainder would be too, and that is no hue.
  shade.setColorAt(0, QColor::fromHsv((seed * 83 + frame * 3) % 360, 80, 255));
  shade.setColorAt(1, QColor::fromHsv((seed * 83 + frame * 3) % 360, 230, 190));
  p.setBrush(shade);
  p.setPen(QPen(QColor(60, 40, 30), std::max(2.0, r * 0.06)));
  p.drawEllipse(QPointF(0, 0), r, r);
  // Eyes close for a tenth of the loop.
  const double open = std::abs(t - 0.5) < 0.05 ? 0.15 : 1.0;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 30, 30));
  p.drawEllipse(QPointF(-r * 0.38, -r * 0.25), r * 0.12, r * 0.16 * open);
  p.drawEllipse(QPointF(r * 0.38, -r * 0.25), r * 0.12, r * 0.16 * open);
  QPainterPath smile;
  smile.moveTo(-r * 0.45, r * 0.2);
  smile.quadTo(0, r * (0.55 + 0.2 * std::sin(t * 4 * kPi)), r * 0.45, r * 0.2);
  p.setPen(QPen(QColor(40, 30, 30), std::max(2.0, r * 0.08), Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(smile);
  p.restore();
  // Two stars circling in front.
  for (int s = 0; s < 2; ++s) {
    const double angle = (t + s * 0.5) * 2 * kPi;
    p.save();
    p.translate(w / 2 + std::cos(angle) * w * 0.36, h / 2 + std::sin(angle) * h * 0.36);
    p.rotate(t * 360 * 2);
    QPainterPath shape;
    for (int k = 0; k < 10; ++k) {
      // Ten corners 36 degrees apart, the first pointing straight up; even ones lie on the outer
      // radius, odd ones on the inner.
      const double a = k * kPi / 5 - kPi / 2;
      const double radius = (k % 2 ? 0.04 : 0.1) * w;
      const QPointF point(std::cos(a) * radius, std::sin(a) * radius);
      if (k == 0)
        shape.moveTo(point);
      else
        shape.lineTo(point);
    }
    shape.closeSubpath();
    p.fillPath(shape, QColor(255, 210, 40));
    p.restore();
  }
  return image;
}

QByteArray encodeGif(const QList<QImage>& frames, int delayCentiseconds) {
  if (frames.isEmpty()) return {};
  // The first frame sets the size for all. The pixel loop below reads that many rows and columns
  // of each frame, so none may be smaller; the header holds each side in 16 bits.
  const QSize size = frames.first().size();
  QByteArray gif("GIF89a");
  auto put16 = [&gif](int v) {
    gif.append(char(v & 0xff));
    gif.append(char((v >> 8) & 0xff));
  };
  put16(size.width());
  put16(size.height());
  gif.append(char(0xf7));  // a global colour table of 256 entries
  gif.append(char(0));     // background: the transparent colour
  gif.append(char(0));
  for (int i = 0; i < 256; ++i) {
    const QRgb c = i >= 1 && i <= kRedLevels * kGreenLevels * kBlueLevels ? cubeColor(i) : qRgb(0, 0, 0);
    gif.append(char(qRed(c)));
    gif.append(char(qGreen(c)));
    gif.append(char(qBlue(c)));
  }
  // The length is given because the block contains zero bytes, at which a plain C string would
  // stop.
  gif.append(QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19));  // loop for ever
  for (const QImage& frame : frames) {
    // Taking the premultiplication out first gives an edge pixel its full colour; otherwise
    // half-transparent edges would be matched to palette entries that are too dark.
    const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
    std::vector<quint8> indexes;
    indexes.reserve(size_t(size.width()) * size_t(size.height()));
    for (int y = 0; y < size.height(); ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      for (int x = 0; x < size.width(); ++x) indexes.push_back(qAlpha(line[x]) < 128 ? 0 : quint8(cubeIndex(line[x])));
    }
    // Graphic control: restore to the background, transparent colour 0.
    gif.append(QByteArray("\x21\xf9\x04\x09", 4));
    put16(delayCentiseconds);
    gif.append(char(0));
    gif.append(char(0));
    gif.append(char(0x2c));
    put16(0);
    put16(0);
    put16(size.width());
    put16(size.height());
    // No colour table of its own, so the indexes refer to the global one.
    gif.append(char(0));
    gif.append(char(8));  // LZW minimum code size
    gif.append(lzw(indexes));
  }
  gif.append(char(0x3b));
  return gif;
}

// A loop lasts frames / fps seconds. `frames` must exceed 6, because the blink has keys 3 frames
// either side of the middle and the times have to ascend: 60 frames give 0, 27, 30, 33 and 60.
QByteArray makeStickerLottie(int frames, int fps, int seed) {
  const double end = frames;
  const double mid = end / 2;
  const QString unscaled = still(values({100, 100, 100}));
  QStringList layers;
  int index = 1;
  // Front to back: stars, eyes, smile, face, confetti.
  for (int s = 0; s < 2; ++s) {
    std::vector<std::pair<double, QString>> orbit;
    // Five keys, the last at the place of the first, close the loop. The first star goes through
    // (441, 256), (256, 441), (71, 256) and (256, 71), in straight lines between them.
    for (int k = 0; k <= 4; ++k) {
      const double angle = (double(k) / 4 + s * 0.5) * 2 * kPi;
      orbit.emplace_back(end * k / 4,
                         values({kCanvas / 2.0 + std::cos(angle) * 185, kCanvas / 2.0 + std::sin(angle) * 185, 0}));
    }
    layers << layer(index++, frames,
                    layerTransform(moving(orbit), unscaled, moving({{0, values({0})}, {end, values({720})}})),
                    {group({star(52, 22), fill(QColor(255, 210, 40)), stroke(QColor(200, 120, 20), 4)})});
  }
  // Eyes, smile and face are separate layers that scale differently; they hold together only
  // because all three take this same bounce and wobble.
  const QString bounce = moving({{0, values({256, 256, 0})},
                                 {end / 4, values({256, 232, 0})},
                                 {mid, values({256, 256, 0})},
                                 {end * 3 / 4, values({256, 280, 0})},
                                 {end, values({256, 256, 0})}});
  const QString wobble =
      moving({{0, values({0})}, {end / 4, values({12})}, {end * 3 / 4, values({-12})}, {end, values({0})}});
  const QString blink = moving({{0, values({100, 100, 100})},
                                {mid - 3, values({100, 100, 100})},
                                {mid, values({100, 15, 100})},
                                {mid + 3, values({100, 100, 100})},
                                {end, values({100, 100, 100})}});
  const QColor dark(40, 30, 30);
  layers << layer(index++, frames, layerTransform(bounce, blink, wobble),
                  {group({ellipse(42, 56, -66, -44), ellipse(42, 56, 66, -44), fill(dark)})});
  layers << layer(
      index++, frames,
      layerTransform(
          bounce,
          moving({{0, values({100, 100, 100})}, {mid, values({110, 130, 100})}, {end, values({100, 100, 100})}}),
          wobble),
      {group({curve({-80, 34}, {0, 110}, {80, 34}), stroke(dark, 16)})});
  const QColor skin = QColor::fromHsv((seed * 83 + 40) % 360, 170, 245);
  const QColor rim = QColor::fromHsv((seed * 83 + 40) % 360, 230, 170);
  layers << layer(
      index++, frames,
      layerTransform(
          bounce, moving({{0, values({100, 100, 100})}, {mid, values({106, 94, 100})}, {end, values({100, 100, 100})}}),
          wobble),
      {group({ellipse(340, 340), fill(skin), stroke(rim, 14)}),
       group({ellipse(120, 70, -80, -100), fill(skin.lighter(125))})});
  // Sampled at quarter turns the path is straight runs: piece 0 stays on the middle line, between
  // x = 471 and x = 41, while piece 1 zigzags between y = 451 and y = 61.
  for (int c = 0; c < kConfetti; ++c) {
    std::vector<std::pair<double, QString>> path;
    for (int k = 0; k <= 4; ++k) {
      const double angle = (double(k) / 4 + double(c) / kConfetti) * 2 * kPi;
      path.emplace_back(end * k / 4,
                        values({kCanvas / 2.0 + std::cos(angle) * 215, kCanvas / 2.0 + std::sin(angle * 2) * 195, 0}));
    }
    // Starts are staggered by 40 degrees, and 1080 more is three whole turns, so the loop ends as
    // it began.
    layers << layer(
        index++, frames,
        layerTransform(moving(path), unscaled, moving({{0, values({c * 40.0})}, {end, values({c * 40.0 + 1080})}})),
        {group({roundedRect(34, 16, 4), fill(QColor::fromHsv((seed * 53 + c * 45) % 360, 200, 240))})});
  }
  return object({{"v", text("5.5.2")},
                 {"fr", number(fps)},
                 {"ip", number(0)},
                 {"op", number(frames)},
                 {"w", number(kCanvas)},
                 {"h", number(kCanvas)},
                 {"nm", text("sticker")},
                 {"ddd", number(0)},
                 {"assets", list({})},
                 {"layers", list(layers)}})
      .toUtf8();
}

}  // namespace bench
