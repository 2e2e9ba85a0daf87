#pragma once
// The preview of one web link: what a fetch found on the page, and the record a text row carries
// and its card draws. A record made from fetched metadata reads its values from it (the page's
// title, the link's address as the second line, a picture when the page names one); a record read
// back from the database has only its stored values and no picture.
#include <QImage>
#include <QString>
#include <QUrl>
#include <memory>

// What the fetch of a page found. The picture is loaded with the page; `imageProvider` says
// whether the page named one, even when loading it failed.
struct LinkMetadata {
  QString title;
  QUrl originalURL;  // the link as written in the message
  QUrl url;          // where the page was found after redirects
  bool imageProvider = false;
  QImage image;  // null while there is none
};

struct LinkPreviewInfo {
  QString title;
  QString webDescription;
  QImage image;  // null while there is no picture
  QUrl imageURL;
  QString canonicalUrl;
  QUrl finalUrl;
  // Reserves the card's picture space: a page that named a picture, a stored picture address, or
  // a picture at hand.
  bool imageExpected = false;
  bool haveImage() const { return imageExpected || !imageURL.isEmpty() || !image.isNull(); }

  // A record of fetched metadata: title, the link's address (opened on a click, and written as
  // the second line), its picture.
  static LinkPreviewInfo fromMetadata(const LinkMetadata& metadata) {
    LinkPreviewInfo info;
    info.title = metadata.title;
    info.finalUrl = metadata.originalURL;
    info.webDescription = metadata.originalURL.toString(QUrl::FullyEncoded);
    info.imageExpected = metadata.imageProvider;
    info.image = metadata.image;
    return info;
  }
};
using LinkPreviewInfoPtr = std::shared_ptr<const LinkPreviewInfo>;
