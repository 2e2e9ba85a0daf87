/*
 * Splits ICE URLs into scheme, host and query, and rebuilds them in the forms webrtcbin takes.
 * Both the server list and the log text rest on parseIceUrl, which drops credentials written in
 * the URL, so a TURN URI carries only those of its entry. A URL that cannot be parsed is skipped,
 * not reported as an error.
 */
#include "core/rtc/IceServerUris.h"

#include <QUrl>

namespace rtc {

namespace {

struct ParsedIceUrl {
  QString scheme;    // "stun", "turn", "turns"
  QString hostPort;  // "host:port" or "[v6]:port" as written
  QString query;     // without the "?"
};

// For example, "TURN:u:p@host:3478?transport=udp" gives scheme "turn", hostPort "host:3478" and
// query "transport=udp". A missing or leading colon, or nothing left for the host, gives nullopt.
std::optional<ParsedIceUrl> parseIceUrl(const QString& url) {
  const qsizetype colon = url.indexOf(QLatin1Char(':'));
  if (colon <= 0) return std::nullopt;
  ParsedIceUrl parsed;
  parsed.scheme = url.left(colon).toLower();
  QString rest = url.mid(colon + 1);
  if (rest.startsWith(QLatin1String("//"))) rest = rest.mid(2);
  const qsizetype question = rest.indexOf(QLatin1Char('?'));
  if (question >= 0) {
    parsed.query = rest.mid(question + 1);
    rest = rest.left(question);
  }
  // Credentials written into the URL itself are not ours to pass on: the entry's fields hold them.
  const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
  // The last '@' counts, so a password that contains one is still cut off whole.
  if (at >= 0) rest = rest.mid(at + 1);
  if (rest.isEmpty()) return std::nullopt;
  parsed.hostPort = rest;
  return parsed;
}

// Encodes the separators too: user "a:b" with password "p@1" becomes "a%3Ab:p%401", leaving one
// plain colon between them.
QString encoded(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

}  // namespace

QString webrtcbinTurnUri(const QString& url, const QString& username, const QString& credential) {
  const auto parsed = parseIceUrl(url);
  if (!parsed || (parsed->scheme != QLatin1String("turn") && parsed->scheme != QLatin1String("turns"))) return {};
  QString uri = parsed->scheme + QLatin1String("://");
  if (!username.isEmpty() || !credential.isEmpty())
    uri += encoded(username) + QLatin1Char(':') + encoded(credential) + QLatin1Char('@');
  uri += parsed->hostPort;
  if (!parsed->query.isEmpty()) uri += QLatin1Char('?') + parsed->query;
  return uri;
}

WebrtcbinIceServers webrtcbinIceServers(const QList<IceServer>& servers) {
  WebrtcbinIceServers result;
  for (const IceServer& server : servers) {
    for (const QString& url : server.urls) {
      const auto parsed = parseIceUrl(url);
      if (!parsed) continue;
      if (parsed->scheme == QLatin1String("stun")) {
        // Later STUN URLs are passed over once one is set.
        if (result.stunServer.isEmpty()) result.stunServer = QLatin1String("stun://") + parsed->hostPort;
      } else {
        const QString turn = webrtcbinTurnUri(url, server.username, server.credential);
        if (!turn.isEmpty()) result.turnServers.append(turn);
      }
    }
  }
  return result;
}

QString iceUrlForLog(const QString& url) {
  const auto parsed = parseIceUrl(url);
  // The text itself is kept out of the log, since what could not be parsed may still hold
  // credentials.
  if (!parsed) return QStringLiteral("(unreadable ICE URL)");
  return parsed->scheme + QLatin1Char(':') + parsed->hostPort;
}

}  // namespace rtc
