#pragma once
// The ICE server entries in the URI forms webrtcbin takes: "stun://host:port" for its one STUN
// server and "turn(s)://user:password@host:port[?transport=...]" for each TURN server, with the
// user and password percent-encoded so that any character survives. These texts hold
// credentials: never log them.
#include "core/rtc/RtcTypes.h"

namespace rtc {

struct WebrtcbinIceServers {
  QString stunServer;       // empty: none
  QStringList turnServers;  // in the configuration's order
};

// The first STUN URL of the configuration and every TURN URL with its entry's credentials; a URL
// of another scheme, or without a host, is left out.
WebrtcbinIceServers webrtcbinIceServers(const QList<IceServer>& servers);
// One TURN URL ("turn:" or "turns:") with credentials in webrtcbin's form; empty when not a TURN URL.
QString webrtcbinTurnUri(const QString& url, const QString& username, const QString& credential);
// A URL for the log: scheme, host and port only.
QString iceUrlForLog(const QString& url);

}  // namespace rtc
