#pragma once
// Reads the text of a QR code from a picture: a picture a person dropped, pasted or chose, so
// outside input of any size. Pictures are bounded before any work: a file or its bytes whose
// header claims more than kMaxPixels is refused without decoding its pixels, and what is decoded
// is scaled down to at most kMaxDecodeSide on its longer side before the code is searched.
//
// The reading functions run on the calling thread (any thread); readAsync runs them on the global
// queue and answers on the main queue. The code's text carries join tokens: it is never logged.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <variant>

class QRCodeImageReader {
 public:
  enum class Status {
    Found,       // `text` holds the code's text
    NoCode,      // a picture, but no readable QR code in it
    TooLarge,    // refused for its size, nothing decoded
    NotAPicture  // no picture could be read
  };
  struct Result {
    Status status = Status::NotAPicture;
    QString text;
  };
  // What to read: a picture in memory (a paste), the bytes of a picture file (dropped data), or
  // a file path (a dropped or chosen file).
  struct Bytes {
    QByteArray data;
  };
  struct File {
    QString path;
  };
  using Source = std::variant<QImage, Bytes, File>;

  // 64 megapixels: what Qt's own image reader allows by default (256 MB at four bytes a pixel).
  static constexpr qint64 kMaxPixels = 64LL * 1000 * 1000;
  // A file larger than this is not read at all.
  static constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
  // Codes shown on screens and printed take far fewer pixels than this.
  static constexpr int kMaxDecodeSide = 2560;

  static Result read(const Source& source);
  static Result readImage(const QImage& image);
  static Result readBytes(const QByteArray& data);
  static Result readFile(const QString& path);

  // Reads on the global queue; `done` runs on the main queue.
  static void readAsync(Source source, std::function<void(const Result&)> done);
};
