#pragma once
// One GIF of the GIF service's API, and the two requests made to it: search by term and one GIF
// by id. The GIF service is not the messaging service: a GIF message carries only the GIF's id
// ("gif_key") and every client looks the GIF up itself.
//
// DNMR_AXCGiphy.cpp          the record and its renditions, read from one GIF object
// DNMR_AXCGiphyRequests.cpp  the request builder, the two requests and the reply handling
#include <QJsonObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Error.h"

// A rendition with its address and size (points); every field empty when the reply lacks it.
struct DNMR_AXCGiphyImage {
  QUrl url;
  double width = 0;
  double height = 0;
};

struct DNMR_AXCGiphyFixedImage : DNMR_AXCGiphyImage {
  QUrl mp4;
};

struct DNMR_AXCGiphyOriginalImage : DNMR_AXCGiphyImage {
  quint64 size = 0;
  quint64 frames = 0;
  QUrl mp4;
};

class DNMR_AXCGiphy {
 public:
  using Ptr = std::shared_ptr<DNMR_AXCGiphy>;
  using List = std::vector<Ptr>;
  // Exactly one of the two is set.
  using SearchCompletion =
      std::function<void(const std::optional<List>& gifs, const std::optional<platform::Error>& error)>;
  using GifCompletion = std::function<void(const Ptr& gif, const std::optional<platform::Error>& error)>;

  // The client's own errors: "No results were found" (an empty reply).
  inline static const QString kErrorDomain = QStringLiteral("DNMR_AXCGiphy");
  static constexpr qint64 kNoResultsCode = -1;
  inline static const QString kErrorMessageKey = QStringLiteral("error_message");
  inline static const QString kNoResultsText = QStringLiteral("No results were found");
  // "trending_datetime", read in the local time zone.
  inline static const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

  QString gifID;
  QString type;
  QUrl url;
  QUrl bitlyURL;
  QUrl bitlyGIFURL;
  QUrl embedURL;
  QString username;
  QUrl source;
  QString rating;
  // Seconds since 1970; none when absent or not in kDateFormat.
  std::optional<double> trendingDateTime;
  DNMR_AXCGiphyFixedImage fixedHeightImage;
  DNMR_AXCGiphyImage fixedHeightStillImage;
  DNMR_AXCGiphyImage fixedHeightDownsampledImage;
  DNMR_AXCGiphyFixedImage fixedWidthImage;
  DNMR_AXCGiphyImage fixedWidthStillImage;
  DNMR_AXCGiphyImage fixedWidthDownsampledImage;
  DNMR_AXCGiphyOriginalImage originalImage;
  DNMR_AXCGiphyImage originalStillImage;
  DNMR_AXCGiphyImage fixedHeightSmallDownsampledImage;
  DNMR_AXCGiphyImage downsizeSmallDownsampledImage;
  DNMR_AXCGiphyImage preivewGIF;

  // The record of one GIF object; absent or malformed values leave their fields empty.
  static Ptr initWithDictionary(const QJsonObject& dictionary);
  // The error of a reply whose "data" is absent, an empty array or an object without keys.
  static std::optional<platform::Error> customErrorFromResults(const QJsonValue& results);
  // The client's error (code -1, {"error_message": "No results were found"}).
  static platform::Error noResultsError();

  // The request of an endpoint ("/search", "/<id>") with the caller's query parameters and the
  // deployment's API key (a caller's own "api_key" is replaced). Invalid when the deployment names
  // no usable host or no key.
  static QUrl requestForEndPoint(const QString& endPoint, const QVariantMap& params = {});
  // Whether an id may name a GIF in a request path: letters and digits only, at least one.
  static bool isPlainGifID(const QString& gifID);

  // Both complete once on a background queue (callers hop to the main queue themselves). An id
  // that is not plain is refused without a request (a URL error, "bad URL").
  static void searchGiphyWithTerm(const QString& term, quint64 limit, quint64 offset, SearchCompletion completion);
  static void gifForID(const QString& gifID, GifCompletion completion);
};
