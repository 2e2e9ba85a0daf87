/*
 * Turns one GIF object of the service's JSON into a record and recognises replies that carry no
 * result. Small readers take one typed value each and fall back to an empty value instead of
 * failing; the rendition builders combine them, and initWithDictionary fills the record from both.
 * A malformed field therefore costs only itself, never the whole GIF. The request code checks a
 * reply with customErrorFromResults first and builds records afterwards.
 */
#include "core/giphy/DNMR_AXCGiphy.h"

#include <QDateTime>
#include <QJsonArray>
#include <cmath>

#include "platform/Numbers.h"

namespace {

// A value of another type, such as a number, gives a null string just as a missing key does.
QString textOf(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  return value.isString() ? value.toString() : QString();
}

// An address only when the text is one (with a scheme); otherwise empty.
QUrl urlOf(const QJsonObject& object, const char* key) {
  const QString text = textOf(object, key);
  if (text.isEmpty()) return {};
  const QUrl url(text, QUrl::StrictMode);
  // Text like "example.com/a.gif" parses as a valid relative path, so validity alone would let it
  // through; the scheme test drops it.
  return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

// A number, or a text holding one ("200"); anything else, and non-finite values, read as zero.
double numberOf(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  double number = 0;
  if (value.isDouble()) {
    number = value.toDouble();
  } else if (value.isString()) {
    bool ok = false;
    number = value.toString().toDouble(&ok);
    // A failed conversion need not leave 0: "1e400" overflows to infinity with ok false.
    if (!ok) number = 0;
  }
  // The texts "nan" and "inf" convert successfully, so they are caught only here.
  return std::isfinite(number) ? number : 0;
}

// Negative numbers and those checkedInt64 gives no value for become 0, which keeps the cast to
// unsigned from wrapping.
quint64 countOf(const QJsonObject& object, const char* key) {
  const double number = numberOf(object, key);
  if (number <= 0) return 0;
  const std::optional<qint64> whole = platform::checkedInt64(number);
  return whole ? static_cast<quint64>(*whole) : 0;
}

// A missing or non-object rendition becomes an empty object, so its fields then read as empty.
QJsonObject renditionObject(const QJsonObject& images, const char* key) {
  return images.value(QLatin1String(key)).toObject();
}

DNMR_AXCGiphyImage plain(const QJsonObject& images, const char* key) {
  const QJsonObject object = renditionObject(images, key);
  DNMR_AXCGiphyImage image;
  image.url = urlOf(object, "url");
  image.width = numberOf(object, "width");
  image.height = numberOf(object, "height");
  return image;
}

DNMR_AXCGiphyFixedImage fixed(const QJsonObject& images, const char* key) {
  DNMR_AXCGiphyFixedImage image;
  // The cast to a reference assigns the base part in place; a cast to the plain type would fill a
  // temporary and leave image unchanged.
  static_cast<DNMR_AXCGiphyImage&>(image) = plain(images, key);
  image.mp4 = urlOf(renditionObject(images, key), "mp4");
  return image;
}

DNMR_AXCGiphyOriginalImage original(const QJsonObject& images, const char* key) {
  const QJsonObject object = renditionObject(images, key);
  DNMR_AXCGiphyOriginalImage image;
  static_cast<DNMR_AXCGiphyImage&>(image) = plain(images, key);
  image.size = countOf(object, "size");
  image.frames = countOf(object, "frames");
  image.mp4 = urlOf(object, "mp4");
  return image;
}

std::optional<double> dateOf(const QJsonObject& object, const char* key) {
  const QString text = textOf(object, key);
  if (text.isEmpty()) return std::nullopt;
  // The format must match the whole text; "0000-00-00 00:00:00" is no real date and yields none.
  const QDateTime date = QDateTime::fromString(text, DNMR_AXCGiphy::kDateFormat);
  if (!date.isValid()) return std::nullopt;
  // Dividing by 1000.0 keeps fractions: with local time at UTC, "1970-01-02 00:00:00" is 86400000
  // ms and gives 86400.0.
  return date.toMSecsSinceEpoch() / 1000.0;
}

}  // namespace

// The result is never null, even for an empty dictionary, so callers must look at the fields to
// tell whether anything was read.
DNMR_AXCGiphy::Ptr DNMR_AXCGiphy::initWithDictionary(const QJsonObject& dictionary) {
  auto gif = std::make_shared<DNMR_AXCGiphy>();
  gif->gifID = textOf(dictionary, "id");
  gif->type = textOf(dictionary, "type");
  gif->url = urlOf(dictionary, "url");
  gif->bitlyURL = urlOf(dictionary, "bitly_url");
  gif->bitlyGIFURL = urlOf(dictionary, "bitly_gif_url");
  gif->embedURL = urlOf(dictionary, "embed_url");
  gif->username = textOf(dictionary, "username");
  gif->source = urlOf(dictionary, "source");
  gif->rating = textOf(dictionary, "rating");
  gif->trendingDateTime = dateOf(dictionary, "trending_datetime");
  const QJsonObject images = dictionary.value(QLatin1String("images")).toObject();
  gif->fixedHeightImage = fixed(images, "fixed_height");
  gif->fixedHeightStillImage = plain(images, "fixed_height_still");
  gif->fixedHeightDownsampledImage = plain(images, "fixed_height_downsampled");
  gif->fixedWidthImage = fixed(images, "fixed_width");
  gif->fixedWidthStillImage = plain(images, "fixed_width_still");
  gif->fixedWidthDownsampledImage = plain(images, "fixed_width_downsampled");
  gif->originalImage = original(images, "original");
  gif->originalStillImage = plain(images, "original_still");
  gif->fixedHeightSmallDownsampledImage = plain(images, "fixed_height_small");
  gif->downsizeSmallDownsampledImage = plain(images, "downsized_small");
  gif->preivewGIF = plain(images, "preview_gif");
  return gif;
}

std::optional<platform::Error> DNMR_AXCGiphy::customErrorFromResults(const QJsonValue& results) {
  const QJsonValue data = results.toObject().value(QLatin1String("data"));
  // The last case covers a missing, null or scalar "data", and also a reply that is not an object
  // at all. A filled array or object passes either way, so each caller still checks for the shape
  // it needs.
  const bool empty = (data.isArray() && data.toArray().isEmpty()) || (data.isObject() && data.toObject().isEmpty()) ||
                     (!data.isArray() && !data.isObject());
  if (!empty) return std::nullopt;
  return noResultsError();
}

platform::Error DNMR_AXCGiphy::noResultsError() {
  return platform::Error(kErrorDomain, kNoResultsCode, kNoResultsText, {{kErrorMessageKey, kNoResultsText}});
}
