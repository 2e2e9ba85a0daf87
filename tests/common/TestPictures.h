#pragma once
// Animated pictures for tests, made in code: Qt reads GIFs but cannot write them, and a Lottie
// animation is a JSON text.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <algorithm>

namespace testpictures {

// A GIF89a of equal-sized frames, each one colour, looping for ever. Qt reads GIFs but cannot
// write them, so the bytes are put together here. Its LZW data sends a clear code before every
// second pixel, so codes stay 3 bits wide.
inline QByteArray makeGif(int width, int height, const QList<QColor>& frameColors, int delayCentiseconds) {
  QByteArray gif("GIF89a");
  auto put16 = [&gif](int v) {
    gif.append(char(v & 0xff));
    gif.append(char((v >> 8) & 0xff));
  };
  put16(width);
  put16(height);
  gif.append(char(0x81));  // global colour table of 4 entries
  gif.append(char(0));     // background index
  gif.append(char(0));     // aspect
  QList<QColor> table = frameColors.mid(0, 4);
  while (table.size() < 4) table.append(Qt::black);
  for (const QColor& c : table) {
    gif.append(char(c.red()));
    gif.append(char(c.green()));
    gif.append(char(c.blue()));
  }
  gif.append(QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19));  // loop for ever

  for (int f = 0; f < frameColors.size(); ++f) {
    gif.append(QByteArray("\x21\xf9\x04\x04", 4));  // graphic control: leave the frame in place
    put16(delayCentiseconds);
    gif.append(char(0));
    gif.append(char(0));
    gif.append(char(0x2c));  // image descriptor
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    gif.append(char(0));
    gif.append(char(2));  // LZW minimum code size

    QByteArray data;
    quint32 bits = 0;
    int bitCount = 0;
    auto emitCode = [&](int code) {
      bits |= quint32(code) << bitCount;
      bitCount += 3;
      while (bitCount >= 8) {
        data.append(char(bits & 0xff));
        bits >>= 8;
        bitCount -= 8;
      }
    };
    for (int p = 0; p < width * height; ++p) {
      if (p % 2 == 0) emitCode(4);  // clear
      emitCode(f % 4);
    }
    emitCode(5);  // end of information
    if (bitCount > 0) data.append(char(bits & 0xff));
    for (qsizetype at = 0; at < data.size(); at += 255) {
      const QByteArray block = data.mid(at, 255);
      gif.append(char(block.size()));
      gif.append(block);
    }
    gif.append(char(0));
  }
  gif.append(char(0x3b));
  return gif;
}

// A Lottie animation of `frames` frames at `fps` on a canvas of the size: one square that moves
// from the left edge to the right edge, filled with the colour.
inline QByteArray makeLottie(int width, int height, int frames, int fps, const QColor& color = QColor(255, 0, 0)) {
  const int side = std::max(1, std::min(width, height) / 4);
  const QString json = QStringLiteral(
                           "{\"v\":\"5.5.2\",\"fr\":%1,\"ip\":0,\"op\":%2,\"w\":%3,\"h\":%4,\"nm\":\"t\","
                           "\"ddd\":0,\"assets\":[],\"layers\":[{\"ddd\":0,\"ind\":1,\"ty\":4,\"nm\":\"s\","
                           "\"sr\":1,\"ks\":{\"o\":{\"a\":0,\"k\":100},\"r\":{\"a\":0,\"k\":0},"
                           "\"p\":{\"a\":1,\"k\":[{\"t\":0,\"s\":[%5,%6,0],\"i\":{\"x\":[1],\"y\":[1]},"
                           "\"o\":{\"x\":[0],\"y\":[0]}},{\"t\":%2,\"s\":[%7,%6,0]}]},"
                           "\"a\":{\"a\":0,\"k\":[0,0,0]},\"s\":{\"a\":0,\"k\":[100,100,100]}},"
                           "\"ao\":0,\"shapes\":[{\"ty\":\"gr\",\"it\":[{\"ty\":\"rc\",\"d\":1,"
                           "\"s\":{\"a\":0,\"k\":[%8,%8]},\"p\":{\"a\":0,\"k\":[0,0]},\"r\":{\"a\":0,\"k\":0}},"
                           "{\"ty\":\"fl\",\"c\":{\"a\":0,\"k\":[%9,%10,%11,1]},\"o\":{\"a\":0,\"k\":100}},"
                           "{\"ty\":\"tr\",\"p\":{\"a\":0,\"k\":[0,0]},\"a\":{\"a\":0,\"k\":[0,0]},"
                           "\"s\":{\"a\":0,\"k\":[100,100]},\"r\":{\"a\":0,\"k\":0},\"o\":{\"a\":0,\"k\":100}}]}],"
                           "\"ip\":0,\"op\":%2,\"st\":0,\"bm\":0}]}")
                           .arg(fps)
                           .arg(frames)
                           .arg(width)
                           .arg(height)
                           .arg(side / 2)
                           .arg(height / 2)
                           .arg(width - side / 2)
                           .arg(side)
                           .arg(color.redF())
                           .arg(color.greenF())
                           .arg(color.blueF());
  return json.toUtf8();
}

}  // namespace testpictures
