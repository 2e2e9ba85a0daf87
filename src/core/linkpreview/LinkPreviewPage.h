#pragma once
// What a preview reads from a fetched page: its title (the Open Graph title, else the title
// element) and the address of its picture (the Open Graph image, resolved against the page).
// Only the page's head is looked at; nothing of it is run or loaded.
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace linkpreview {

struct PageFacts {
  QString title;
  QUrl imageURL;  // http or https only; empty when the page names none
};

// `contentType` is the answer's header value (its charset is used; UTF-8 otherwise).
PageFacts readPage(const QByteArray& html, const QByteArray& contentType, const QUrl& pageUrl);

// The text of character references (&amp;, &#39;, &#x4F60;) replaced, white space folded.
QString decodeEntities(const QString& text);

}  // namespace linkpreview
