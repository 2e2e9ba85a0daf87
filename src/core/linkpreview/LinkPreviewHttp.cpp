/*
 * Speaks a small HTTP/1.1 over blocking sockets: guardedGet loops over the redirects, getOnce
 * opens one connection per hop, requestFor writes the request and readResponse takes the answer
 * apart. Each hop passes the link check and the address check before anything is dialled, and the
 * address found is handed on so that the name is not looked up again. One deadline spans all hops,
 * and failures travel back as a FetchError in the result.
 */
#include "core/linkpreview/LinkPreviewHttp.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <memory>
#include <optional>

#include "core/linkpreview/LinkPreviewAddressGuard.h"

namespace linkpreview {

namespace {

// An answer that grows past this without the blank line that ends its headers is given up as
// BadResponse.
constexpr qint64 kMaxHeaderBytes = 16 * 1024;

struct Response {
  FetchError error = FetchError::None;
  int status = 0;
  QByteArray location;
  QByteArray contentType;
  QByteArray body;
};

Response failure(FetchError error) {
  Response response;
  response.error = error;
  return response;
}

HttpResult httpFailure(FetchError error) {
  HttpResult result;
  result.error = error;
  return result;
}

// Clamped because Qt's waitFor calls take -1 as waiting without limit. A deadline that never
// expires also reports -1 and gives 0 here, so callers must pass a finite one.
int remaining(const QDeadlineTimer& deadline) {
  return int(std::max<qint64>(0, deadline.remainingTime()));
}

QByteArray requestFor(const QUrl& url) {
  QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
  // The request target must begin with a slash: a link with the query q=1 and no path asks for
  // "/?q=1".
  if (target.isEmpty()) target = "/";
  if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
  // toAce turns an international name into ASCII and gives an empty result for a host it cannot
  // convert; the encoded host then stands in. QUrl::host leaves off the brackets of an IPv6
  // literal, so they are put back before a port is added.
  QByteArray host = QUrl::toAce(url.host());
  if (host.isEmpty()) host = url.host(QUrl::FullyEncoded).toLatin1();
  if (host.contains(':')) host = '[' + host + ']';
  const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
  if (url.port() != -1 && url.port() != (https ? 443 : 80)) host += ':' + QByteArray::number(url.port());
  // Identity is asked for because nothing here decompresses a body. "Connection: close" lets the
  // end of the connection mark the end of a body sent without a length.
  return "GET " + target + " HTTP/1.1\r\nHost: " + host +
         "\r\nUser-Agent: Mozilla/5.0 (X11; Linux x86_64)\r\nAccept: text/html, image/*;q=0.9\r\n"
         "Accept-Encoding: identity\r\nConnection: close\r\n\r\n";
}

std::optional<QByteArray> dechunk(const QByteArray& raw, qint64 maxBytes) {
  QByteArray out;
  qsizetype pos = 0;
  for (;;) {
    const qsizetype eol = raw.indexOf("\r\n", pos);
    if (eol < 0) return std::nullopt;
    QByteArray sizeText = raw.mid(pos, eol - pos);
    // Chunk extensions after the semicolon are dropped; the size itself is hexadecimal, so "1a"
    // means 26 bytes.
    if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0) sizeText.truncate(semi);
    bool ok = false;
    const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
    if (!ok || size < 0) return std::nullopt;
    if (size == 0) return out;
    // Compared as what is left, so that a size near the type's end cannot wrap the sums.
    if (size > maxBytes - out.size()) return QByteArray();  // caller sees the cap
    // A chunk cut short fails the whole body instead of passing on a part of it.
    if (size > raw.size() - (eol + 2)) return std::nullopt;
    out += raw.mid(eol + 2, size);
    // Skips the line break after the chunk's data. In "4\r\nabcd\r\n0\r\n\r\n" eol is 1, the data
    // starts at 3, and pos becomes 1 + 2 + 4 + 2 = 9, the "0" that ends the body.
    pos = eol + 2 + size + 2;
  }
}

// Reads the whole answer of an open connection within the caps.
Response readResponse(QTcpSocket& socket, qint64 maxBytes, const QDeadlineTimer& deadline) {
  Response response;
  QByteArray data;
  qsizetype headerEnd = -1;
  // Covers headers and chunk lines besides the body; maxBytes itself is applied to the decoded
  // body at the end. For a 524288-byte page limit this is 606208.
  const qint64 rawCap = maxBytes + kMaxHeaderBytes + 64 * 1024;  // chunk lines on top
  for (;;) {
    // Buffered bytes are taken before the state is looked at, so data that arrived just before a
    // close is not lost.
    if (socket.bytesAvailable() == 0) {
      if (socket.state() != QAbstractSocket::ConnectedState) break;
      if (deadline.hasExpired() || !socket.waitForReadyRead(remaining(deadline))) {
        // A failed wait means an expired deadline, a closed connection, which may simply end the
        // body, or neither, and then the wait is repeated.
        if (deadline.hasExpired()) return failure(FetchError::TimedOut);
        if (socket.state() != QAbstractSocket::ConnectedState) break;
        continue;
      }
    }
    // Reads at most one byte over the cap, enough for the check below to notice an answer that is
    // too long.
    data += socket.read(std::min<qint64>(socket.bytesAvailable(), rawCap + 1 - data.size()));
    if (headerEnd < 0) {
      headerEnd = data.indexOf("\r\n\r\n");
      if (headerEnd < 0 && data.size() > kMaxHeaderBytes) return failure(FetchError::BadResponse);
    }
    if (data.size() > rawCap) return failure(FetchError::TooLarge);
    if (headerEnd >= 0) {
      // A declared length over the cap is refused before it is read.
      const QByteArray head = data.left(headerEnd).toLower();
      const qsizetype at = head.indexOf("\r\ncontent-length:");
      if (at >= 0) {
        const qsizetype end = head.indexOf("\r\n", at + 2);
        // 17 is the length of "\r\ncontent-length:". The search for the line's end starts at + 2
        // to step over the line break that opens the match.
        const qint64 length = head.mid(at + 17, end < 0 ? -1 : end - at - 17).trimmed().toLongLong();
        if (length > maxBytes) return failure(FetchError::TooLarge);
        // The 4 is the blank line: with headerEnd 200 and length 1000, reading stops at 1204 bytes
        // without waiting for the server to close.
        if (data.size() - headerEnd - 4 >= length) break;
      } else if (head.contains("\r\ntransfer-encoding: chunked") && data.endsWith("\r\n0\r\n\r\n")) {
        break;  // the last chunk: a server keeping the connection open is not waited for
      }
    }
  }
  if (headerEnd < 0) return failure(FetchError::BadResponse);
  const QList<QByteArray> lines = data.left(headerEnd).split('\n');
  const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
  if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/1.")) return failure(FetchError::BadResponse);
  bool ok = false;
  response.status = statusLine[1].toInt(&ok);
  if (!ok) return failure(FetchError::BadResponse);
  bool chunked = false;
  std::optional<qint64> length;
  // When a header is repeated, its last value wins.
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "location")
      response.location = value;
    else if (name == "content-type")
      response.contentType = value.toLower();
    else if (name == "transfer-encoding")
      chunked = value.toLower().contains("chunked");
    else if (name == "content-length")
      length = value.toLongLong();
  }
  QByteArray body = data.mid(headerEnd + 4);
  // Chunked coding takes precedence over a declared length, as HTTP requires. With neither, the
  // body is all that came before the close.
  if (chunked) {
    const auto decoded = dechunk(body, maxBytes);
    if (!decoded) return failure(FetchError::BadResponse);
    if (decoded->isNull()) return failure(FetchError::TooLarge);
    body = *decoded;
  } else if (length) {
    // Fewer bytes than declared mean the connection broke off, so the partial body is refused.
    if (body.size() < *length) return failure(FetchError::BadResponse);
    body.truncate(*length);
  }
  if (body.size() > maxBytes) return failure(FetchError::TooLarge);
  response.body = body;
  return response;
}

Response getOnce(const QUrl& url, const QHostAddress& address, qint64 maxBytes, const QDeadlineTimer& deadline) {
  const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
  const quint16 port = quint16(url.port(https ? 443 : 80));
  std::unique_ptr<QTcpSocket> socket;
  if (https) {
    auto tls = std::make_unique<QSslSocket>();
    tls->setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The checked address is dialled; the certificate must still name the link's host.
    tls->connectToHostEncrypted(address.toString(), port, url.host());
    // Before the deadline every failure on this path is TlsFailed, a refused connection as much as
    // a bad certificate.
    if (!tls->waitForEncrypted(remaining(deadline)))
      return failure(deadline.hasExpired() ? FetchError::TimedOut : FetchError::TlsFailed);
    socket = std::move(tls);
  } else {
    socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(address, port);
    if (!socket->waitForConnected(remaining(deadline)))
      return failure(deadline.hasExpired() ? FetchError::TimedOut : FetchError::ConnectFailed);
  }
  socket->write(requestFor(url));
  // write() only fills the socket's buffer; this loop sends it out before the answer is awaited.
  while (socket->bytesToWrite() > 0) {
    if (!socket->waitForBytesWritten(remaining(deadline)))
      return failure(deadline.hasExpired() ? FetchError::TimedOut : FetchError::ConnectFailed);
  }
  Response response = readResponse(*socket, maxBytes, deadline);
  socket->abort();
  return response;
}

}  // namespace

HttpResult guardedGet(const QUrl& start, qint64 maxBytes, int maxRedirects, const QDeadlineTimer& deadline) {
  QUrl url = start;
  // Counts the redirects already followed: with maxRedirects 3 up to four requests are sent, and a
  // redirect in the fourth answer fails.
  for (int redirects = 0;; ++redirects) {
    if (!isFetchableUrl(url)) return httpFailure(FetchError::NotFetchable);
    const std::optional<QHostAddress> address = resolvePublicAddress(url.host());
    if (!address) return httpFailure(FetchError::RefusedAddress);
    // The name lookup takes no deadline, so the time it used is checked before connecting.
    if (deadline.hasExpired()) return httpFailure(FetchError::TimedOut);
    Response response = getOnce(url, *address, maxBytes, deadline);
    if (response.error != FetchError::None) return httpFailure(response.error);
    const int s = response.status;
    if (s == 301 || s == 302 || s == 303 || s == 307 || s == 308) {
      if (redirects >= maxRedirects) return httpFailure(FetchError::TooManyRedirects);
      // A relative location is resolved against the current hop. An empty one would lead back to
      // the same link, so it is refused. Another scheme is caught by isFetchableUrl on the next
      // round.
      const QUrl next = url.resolved(QUrl::fromEncoded(response.location));
      if (response.location.isEmpty() || !next.isValid()) return httpFailure(FetchError::BadResponse);
      url = next;
      continue;
    }
    if (s != 200) return httpFailure(FetchError::HttpStatus);
    return {FetchError::None, url, response.contentType, response.body};
  }
}

}  // namespace linkpreview
