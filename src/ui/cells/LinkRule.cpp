/*
 * Scans a text from left to right for the three prefixes and lists the addresses that hold up.
 * Each candidate is first stretched over address characters, then trimmed of sentence punctuation,
 * and only then parsed and checked by its host. The scan moves on past a candidate whether or not
 * it was accepted, so matches never overlap and come in text order.
 */
#include "ui/cells/LinkRule.h"

#include <QUrl>

namespace links {
namespace {

bool isAddressChar(QChar c) {
  if (c.isSpace()) return false;
  // Brackets and quotes that commonly surround an address in prose end it.
  static const QString stops = QStringLiteral("<>\"`{}|\\^");
  if (stops.contains(c)) return false;
  if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) return false;
  return true;
}

bool isBoundaryBefore(const QString& text, int i) {
  if (i == 0) return true;
  const QChar p = text.at(i - 1);
  return !(p.isLetterOrNumber() || p == QLatin1Char('_') || p == QLatin1Char('.') || p == QLatin1Char('@') ||
           p == QLatin1Char('/') || p == QLatin1Char(':') || p == QLatin1Char('-'));
}

// Cuts trailing punctuation that belongs to the sentence, not the address.
int trimmedLength(const QString& text, int start, int length) {
  while (length > 0) {
    const QChar last = text.at(start + length - 1);
    static const QString trailing = QStringLiteral(".,;:!?'*");
    if (trailing.contains(last)) {
      --length;
      continue;
    }
    // A closing bracket is cut only while it outnumbers its opening one. The tail "x(1))." first
    // loses the full stop, then one bracket, and stays "x(1)".
    if (last == QLatin1Char(')') || last == QLatin1Char(']')) {
      const QChar open = last == QLatin1Char(')') ? QLatin1Char('(') : QLatin1Char('[');
      const QString body = text.mid(start, length);
      if (body.count(open) < body.count(last)) {
        --length;
        continue;
      }
    }
    break;
  }
  return length;
}

// Expects a dot inside the host, with "localhost" as an exception, so a prefix followed by a
// single plain word is not a link.
bool hostLooksValid(const QUrl& url) {
  const QString host = url.host();
  if (host.isEmpty() || host.startsWith(QLatin1Char('.')) || host.endsWith(QLatin1Char('.'))) return false;
  if (host.contains(QStringLiteral(".."))) return false;
  return host.contains(QLatin1Char('.')) || host == QStringLiteral("localhost") || host.startsWith(QLatin1Char('['));
}

}  // namespace

QList<LinkMatch> findLinks(const QString& text) {
  QList<LinkMatch> found;
  const int n = int(text.size());
  int i = 0;
  while (i < n) {
    int prefix = 0;
    bool www = false;
    if (text.mid(i, 8).compare(QStringLiteral("https://"), Qt::CaseInsensitive) == 0) {
      prefix = 8;
    } else if (text.mid(i, 7).compare(QStringLiteral("http://"), Qt::CaseInsensitive) == 0) {
      prefix = 7;
    } else if (text.mid(i, 4).compare(QStringLiteral("www."), Qt::CaseInsensitive) == 0) {
      prefix = 4;
      www = true;
    }
    if (prefix == 0 || !isBoundaryBefore(text, i)) {
      ++i;
      continue;
    }
    int end = i + prefix;
    while (end < n && isAddressChar(text.at(end))) ++end;
    const int length = trimmedLength(text, i, end - i);
    if (length <= prefix) {
      i = end > i ? end : i + 1;
      continue;
    }
    const QString written = text.mid(i, length);
    const QUrl url = QUrl(www ? QStringLiteral("http://") + written : written, QUrl::StrictMode);
    // An address that carries user information before its host is left out.
    if (url.isValid() && hostLooksValid(url) && url.userInfo().isEmpty()) {
      // Start and length refer to the text as written, while the URL is percent-encoded and may
      // differ from it.
      found.append({i, length, url.toString(QUrl::FullyEncoded)});
    }
    i = i + length;
  }
  return found;
}

}  // namespace links
