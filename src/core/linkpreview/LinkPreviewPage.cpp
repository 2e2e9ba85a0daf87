/*
 * Turns the raw bytes of an HTML page into a title and a picture address using regular
 * expressions, not an HTML parser. readPage first has decode convert the bytes to text, then scans
 * the meta tags, taking their values through attribute, and passes what it found through
 * decodeEntities. The title element is searched when the meta tags gave no usable title.
 */
#include "core/linkpreview/LinkPreviewPage.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include "core/linkpreview/LinkPreviewAddressGuard.h"

namespace linkpreview {

namespace {

// Counted in bytes and applied before decoding, so tags beyond the first 262144 bytes are not
// seen.
constexpr qsizetype kHeadLimit = 256 * 1024;
constexpr qsizetype kTitleLimit = 300;

QString decode(const QByteArray& html, const QByteArray& contentType) {
  QByteArray charset = "utf-8";
  static const QRegularExpression inHeader(QStringLiteral("charset=\"?([A-Za-z0-9_\\-]+)"));
  static const QRegularExpression inMeta(QStringLiteral("<meta[^>]+charset=[\"']?([A-Za-z0-9_\\-]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
  QRegularExpressionMatch m = inHeader.match(QString::fromLatin1(contentType));
  // The header's charset wins over the page's own. The bytes are read as Latin-1 here because that
  // maps every byte to a character, so the search works before the real encoding is known.
  if (!m.hasMatch()) m = inMeta.match(QString::fromLatin1(html.left(4096)));
  if (m.hasMatch()) charset = m.captured(1).toLatin1();
  QStringDecoder decoder(charset.constData());
  // A charset name that Qt has no converter for leaves the decoder invalid, and the page is then
  // read as UTF-8.
  if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
  return decoder.decode(html.left(kHeadLimit));
}

QString attribute(const QString& tag, const QString& name) {
  const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(name),
                              QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(tag);
  if (!m.hasMatch()) return {};
  // Groups 2 to 4 are the double-quoted, single-quoted and bare forms. Testing the start position
  // finds the form that matched even when its value is empty, as in content="".
  for (int i = 2; i <= 4; ++i)
    if (m.capturedStart(i) >= 0) return m.captured(i);
  return {};
}

}  // namespace

// Works in a single pass, so "&amp;lt;" gives "&lt;" and not "<".
QString decodeEntities(const QString& text) {
  static const QRegularExpression ref(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,6});"));
  QString out;
  qsizetype last = 0;
  for (auto it = ref.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(text).mid(last, m.capturedStart() - last);
    last = m.capturedEnd();
    const QString name = m.captured(1);
    char32_t code = 0;
    if (name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X")))
      code = char32_t(name.mid(2).toUInt(nullptr, 16));
    else if (name.startsWith(QLatin1Char('#')))
      code = char32_t(name.mid(1).toUInt());
    else if (name == QLatin1String("amp"))
      code = '&';
    else if (name == QLatin1String("lt"))
      code = '<';
    else if (name == QLatin1String("gt"))
      code = '>';
    else if (name == QLatin1String("quot"))
      code = '"';
    else if (name == QLatin1String("apos"))
      code = '\'';
    else if (name == QLatin1String("nbsp"))
      code = ' ';
    // Zero means an unknown name or &#0;, and the reference stays as written. Control characters,
    // surrogates and values past Unicode's end become a space: "A&#10;B" gives "A B".
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code < 0x20) {
      out += code == 0 ? m.captured(0) : QStringLiteral(" ");
      continue;
    }
    out += QString::fromUcs4(&code, 1);
  }
  out += QStringView(text).mid(last);
  return out.simplified();
}

PageFacts readPage(const QByteArray& html, const QByteArray& contentType, const QUrl& pageUrl) {
  const QString text = decode(html, contentType);
  PageFacts facts;
  QString ogTitle;
  QString ogImage;
  static const QRegularExpression meta(QStringLiteral("<meta\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
  for (auto it = meta.globalMatch(text); it.hasNext();) {
    const QString tag = it.next().captured(0);
    const QString property = attribute(tag, QStringLiteral("property")).toLower();
    const QString key = property.isEmpty() ? attribute(tag, QStringLiteral("name")).toLower() : property;
    const QString content = attribute(tag, QStringLiteral("content"));
    // The first non-empty value wins, so later duplicates are ignored.
    if (key == QLatin1String("og:title") && ogTitle.isEmpty())
      ogTitle = content;
    else if ((key == QLatin1String("og:image") || key == QLatin1String("og:image:secure_url")) && ogImage.isEmpty())
      ogImage = content;
  }
  QString title = ogTitle;
  if (title.trimmed().isEmpty()) {
    static const QRegularExpression element(
        QStringLiteral("<title\\b[^>]*>(.*?)</title>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    title = element.match(text).captured(1);
  }
  // References are decoded before the cut, so the limit counts resulting characters and cannot
  // split a reference.
  facts.title = decodeEntities(title).left(kTitleLimit);
  if (!ogImage.isEmpty()) {
    // A relative "pic.png" on a page at /news/today resolves to /news/pic.png. The check comes
    // after resolving because only then is the scheme known.
    const QUrl image = pageUrl.resolved(QUrl(decodeEntities(ogImage)));
    if (isFetchableUrl(image)) facts.imageURL = image;
  }
  return facts;
}

}  // namespace linkpreview
