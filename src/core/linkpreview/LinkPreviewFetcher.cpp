/*
 * Fetches a page, then the picture it names, and fills one metadata record from both. A page
 * failure ends the fetch with its error, while a picture failure leaves only the image null. Both
 * downloads draw on one deadline, so a slow page leaves less time for its picture.
 */
#include "core/linkpreview/LinkPreviewFetcher.h"

#include <QBuffer>
#include <QImageReader>

#include "core/foundation/Log.h"
#include "core/linkpreview/LinkPreviewPage.h"

namespace linkpreview {

namespace {

constexpr int kPictureSide = 144;      // three times the card's 48 points
constexpr int kMaxDecodedSide = 8192;  // a picture claiming more is not decoded

// A missing type passes as a page. The prefix test lets parameters such as a charset follow, and
// needs the lower case in which guardedGet delivers the type.
bool isPageType(const QByteArray& type) {
  return type.isEmpty() || type.startsWith("text/html") || type.startsWith("application/xhtml");
}

QImage readPicture(const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Asked before read(), so that oversized dimensions are refused before pixel memory is
  // allocated. A picture whose size cannot be told is refused too.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxDecodedSide || size.height() > kMaxDecodedSide) return {};
  QImage image = reader.read();
  if (image.isNull()) return {};
  // Proportions are not kept: 1440x720 becomes 144x144, while 100x80 stays as it is.
  if (image.width() > kPictureSide || image.height() > kPictureSide)
    image = image.scaled(kPictureSide, kPictureSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image;
}

FetchResult failed(FetchError error) {
  DLogInfo("link preview fetch failed: %d", int(error));
  return {error, {}};
}

}  // namespace

FetchResult fetchMetadata(const QUrl& url, const Limits& limits) {
  const QDeadlineTimer deadline(limits.timeoutMs);
  const HttpResult page = guardedGet(url, limits.maxPageBytes, limits.maxRedirects, deadline);
  if (page.error != FetchError::None) return failed(page.error);
  if (!isPageType(page.contentType)) return failed(FetchError::WrongType);
  const PageFacts facts = readPage(page.body, page.contentType, page.url);
  FetchResult result;
  result.metadata.title = facts.title;
  result.metadata.originalURL = url;
  result.metadata.url = page.url;
  if (!facts.imageURL.isEmpty()) {
    // The picture's space is kept even when it cannot be had.
    result.metadata.imageProvider = true;
    const HttpResult picture = guardedGet(facts.imageURL, limits.maxImageBytes, limits.maxRedirects, deadline);
    if (picture.error != FetchError::None)
      DLogInfo("link preview picture failed: %d", int(picture.error));
    else if (picture.contentType.startsWith("image/"))
      result.metadata.image = readPicture(picture.body);
  }
  return result;
}

}  // namespace linkpreview
