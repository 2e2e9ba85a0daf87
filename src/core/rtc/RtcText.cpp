// Names and texts of the layer for the log.
#include "core/rtc/PeerConnection.h"

namespace rtc {

// The switch has no default, so a compiler that checks enum switches can point out a state added
// without a text.
QString toString(IceConnectionState state) {
  switch (state) {
    case IceConnectionState::New:
      return QStringLiteral("new");
    case IceConnectionState::Checking:
      return QStringLiteral("checking");
    case IceConnectionState::Connected:
      return QStringLiteral("connected");
    case IceConnectionState::Completed:
      return QStringLiteral("completed");
    case IceConnectionState::Failed:
      return QStringLiteral("failed");
    case IceConnectionState::Disconnected:
      return QStringLiteral("disconnected");
    case IceConnectionState::Closed:
      return QStringLiteral("closed");
  }
  // Reached only by a value outside the enumerators, such as a number cast to the type.
  return QStringLiteral("unknown");
}

QString toString(PeerConnectionState state) {
  switch (state) {
    case PeerConnectionState::New:
      return QStringLiteral("new");
    case PeerConnectionState::Connecting:
      return QStringLiteral("connecting");
    case PeerConnectionState::Connected:
      return QStringLiteral("connected");
    case PeerConnectionState::Disconnected:
      return QStringLiteral("disconnected");
    case PeerConnectionState::Failed:
      return QStringLiteral("failed");
    case PeerConnectionState::Closed:
      return QStringLiteral("closed");
  }
  return QStringLiteral("unknown");
}

// Copies the SDP line by line and leaves out the lines that start with "a=ice-pwd:"; an empty text
// gives an empty result.
QString sdpForLog(const QString& sdp) {
  // Keep the line separators as they are; only the ICE password lines go.
  QString out;
  out.reserve(sdp.size());
  qsizetype start = 0;
  while (start < sdp.size()) {
    qsizetype end = sdp.indexOf(QLatin1Char('\n'), start);
    // The end lies past the '\n', so each line takes its separator along: "a=x\r\n" at 0 has its
    // '\n' at 4 and ends at 5. A last line without '\n' runs to the end of the text.
    end = end < 0 ? sdp.size() : end + 1;
    const QStringView line = QStringView(sdp).mid(start, end - start);
    // Trimming serves the comparison only; kept lines are appended untrimmed.
    if (!line.trimmed().startsWith(QLatin1String("a=ice-pwd:"))) out += line;
    start = end;
  }
  return out;
}

}  // namespace rtc
