/*
 * Turns one statistics structure of webrtcbin and the layer's own readings into a list of legacy
 * reports. legacyReports() first collects the nested structures as entries, then works out which
 * SSRCs are audio and which kinds really receive. After that it writes one report per stream, one
 * per candidate pair whose two ends are found, and a closing bandwidth report. The order matters,
 * because the round-trip time found among the streams serves the candidate pairs as a fallback.
 * The small readers return an empty value for a missing field, so its key is left out or, for
 * addresses and candidate types, gets an empty text.
 */
#include "core/rtc/StatsMapping.h"

#include <cmath>

namespace rtc {

namespace {

// One nested structure of the statistics, with its field name as id. `s` is borrowed from the
// whole structure and is valid only as long as that is; it is null in the default entry that a
// failed lookup returns.
struct Entry {
  QString id;
  QString type;
  const GstStructure* s = nullptr;
};

// Gives the nick of the enum value in "type", such as "inbound-rtp", which the mapping compares as
// text. The result is empty when the field is absent, is no enum or has an unregistered value.
QString typeName(const GstStructure* s) {
  const GValue* value = gst_structure_get_value(s, "type");
  if (!value || !G_VALUE_HOLDS_ENUM(value)) return {};
  GEnumClass* klass = G_ENUM_CLASS(g_type_class_ref(G_VALUE_TYPE(value)));
  GEnumValue* named = g_enum_get_value(klass, g_value_get_enum(value));
  // The nick belongs to the enum class, so it is copied before the class reference is given back.
  QString text = named ? QString::fromUtf8(named->value_nick) : QString();
  g_type_class_unref(klass);
  return text;
}

// Reads an integer field whatever its width or sign, since g_value_get_* must match the stored
// type exactly. An absent field or another type gives no value, which callers can tell from a real
// 0. A null structure is accepted, so a failed lookup can be passed straight in.
std::optional<qint64> integer(const GstStructure* s, const char* field) {
  const GValue* v = s ? gst_structure_get_value(s, field) : nullptr;
  if (!v) return std::nullopt;
  switch (G_VALUE_TYPE(v)) {
    case G_TYPE_INT:
      return g_value_get_int(v);
    case G_TYPE_UINT:
      return g_value_get_uint(v);
    case G_TYPE_INT64:
      return g_value_get_int64(v);
    case G_TYPE_UINT64:
      return qint64(g_value_get_uint64(v));
    default:
      return std::nullopt;
  }
}

std::optional<double> real(const GstStructure* s, const char* field) {
  double value = 0;
  if (s && gst_structure_get_double(s, field, &value)) return value;
  return std::nullopt;
}

QString text(const GstStructure* s, const char* field) {
  const char* value = s ? gst_structure_get_string(s, field) : nullptr;
  return value ? QString::fromUtf8(value) : QString();
}

// Unlike the readers above, this one needs a non-null structure. The result is borrowed from it,
// and is null when the field is absent or holds something else.
const GstStructure* inner(const GstStructure* s, const char* field) {
  const GValue* v = gst_structure_get_value(s, field);
  return v && G_VALUE_HOLDS(v, GST_TYPE_STRUCTURE) ? gst_value_get_structure(v) : nullptr;
}

// Rounds to the nearest whole number: a jitter of 0.0346 s, passed as 34.6 ms, becomes "35".
QString number(double value) {
  return QString::number(qint64(std::lround(value)));
}

// Writes the same form as candidateAddress(), so that the two can be compared as text. IPv6
// addresses get brackets to set off the port: "fe80::1" and 5000 give "[fe80::1]:5000".
QString hostPort(const GstStructure* candidate) {
  const QString address = text(candidate, "address");
  const auto port = integer(candidate, "port");
  if (address.isEmpty() || !port) return {};
  const QString host = address.contains(QLatin1Char(':')) ? QLatin1Char('[') + address + QLatin1Char(']') : address;
  return host + QLatin1Char(':') + QString::number(*port);
}

// The legacy candidate type names.
QString legacyCandidateType(const QString& type) {
  if (type == QLatin1String("host")) return QStringLiteral("local");
  if (type == QLatin1String("srflx")) return QStringLiteral("stun");
  return type;  // "prflx", "relay"
}

// Adds the layer's own readings to a stream's report. Negative levels, rates, counts and latencies
// mean unknown and are left out, while 0 is a real reading and is written.
void putStream(QMap<QString, QString>& values, const StreamReadings& r, bool audio, bool sending) {
  if (!r.codecName.isEmpty()) values[QStringLiteral("googCodecName")] = r.codecName;
  values[QStringLiteral("mediaType")] = audio ? QStringLiteral("audio") : QStringLiteral("video");
  if (audio) {
    if (r.level >= 0)
      values[sending ? QStringLiteral("audioInputLevel") : QStringLiteral("audioOutputLevel")] =
          QString::number(r.level);
    if (!sending && r.latencyMs >= 0) values[QStringLiteral("googCurrentDelayMs")] = QString::number(r.latencyMs);
    // Audio ends here, so the frame keys below appear for video only.
    return;
  }
  const QString suffix = sending ? QStringLiteral("Sent") : QStringLiteral("Received");
  if (r.frameRate >= 0) values[QStringLiteral("googFrameRate") + suffix] = number(r.frameRate);
  // Width and height are written together or not at all.
  if (r.width > 0 && r.height > 0) {
    values[QStringLiteral("googFrameWidth") + suffix] = QString::number(r.width);
    values[QStringLiteral("googFrameHeight") + suffix] = QString::number(r.height);
  }
  if (sending && r.frames >= 0) values[QStringLiteral("framesEncoded")] = QString::number(r.frames);
}

}  // namespace

QString candidateAddress(const QString& candidateLine) {
  const QStringList fields = candidateLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (fields.size() < 6) return {};
  const QString& address = fields.at(4);
  const QString host = address.contains(QLatin1Char(':')) ? QLatin1Char('[') + address + QLatin1Char(']') : address;
  return host + QLatin1Char(':') + fields.at(5);
}

QList<StatsReport> legacyReports(const GstStructure* stats, const StatsReadings& readings) {
  QList<StatsReport> reports;
  // Without statistics the list is empty; even the bandwidth report is missing then.
  if (!stats) return reports;
  QHash<QString, Entry> byId;
  QList<Entry> entries;
  for (int i = 0; i < gst_structure_n_fields(stats); ++i) {
    const char* name = gst_structure_nth_field_name(stats, guint(i));
    const GValue* v = gst_structure_get_value(stats, name);
    // Plain fields beside the entries are skipped.
    if (!v || !G_VALUE_HOLDS(v, GST_TYPE_STRUCTURE)) continue;
    Entry e{QString::fromUtf8(name), {}, gst_value_get_structure(v)};
    e.type = typeName(e.s);
    // The hash resolves the ids by which entries name each other; the list keeps the structure's
    // field order for the reports.
    byId.insert(e.id, e);
    entries.append(e);
  }
  // A stream's kind: the codec entry that names its SSRC, else its clock rate.
  QHash<qint64, bool> audioBySsrc;
  for (const Entry& e : entries)
    if (e.type == QLatin1String("codec"))
      if (auto ssrc = integer(e.s, "ssrc"))
        audioBySsrc.insert(*ssrc, text(e.s, "mime-type").startsWith(QLatin1String("audio/")));
  auto isAudio = [&](const Entry& e, qint64 ssrc) {
    if (audioBySsrc.contains(ssrc)) return audioBySsrc.value(ssrc);
    const auto clock = integer(inner(e.s, "gst-rtpsource-stats"), "clock-rate");
    // Video over RTP runs on a 90000 Hz clock, so 48000 is taken as audio and 90000 as video. The
    // "kind" text decides only when neither the codec nor the clock is known.
    if (clock) return *clock != 90000;
    return text(e.s, "kind") == QLatin1String("audio");
  };
  // webrtcbin also lists a receiving stream for an SSRC that never sends (the one the offer
  // announced before the sender took another): next to a stream of the same kind that receives,
  // it would be read as the same counter going back to 0 on every answer.
  auto receivedPackets = [](const Entry& e) { return integer(e.s, "packets-received").value_or(0); };
  QHash<bool, bool> kindReceives;
  // This needs a pass of its own, because the receiving stream may be listed after the silent one.
  // With video SSRC 111 at 0 packets and 222 at 50, only 222 is reported; if both are at 0, both
  // are.
  for (const Entry& e : entries) {
    const auto ssrc = integer(e.s, "ssrc");
    if (ssrc && e.type == QLatin1String("inbound-rtp") && receivedPackets(e) > 0)
      kindReceives[isAudio(e, *ssrc)] = true;
  }
  std::optional<double> rtt;
  for (const Entry& e : entries) {
    const auto ssrc = integer(e.s, "ssrc");
    if (!ssrc) continue;
    if (e.type == QLatin1String("inbound-rtp") && receivedPackets(e) == 0 && kindReceives.value(isAudio(e, *ssrc)))
      continue;
    if (e.type == QLatin1String("remote-inbound-rtp")) {
      // A peer's report yields no report of its own; only its round-trip time is kept, and 0 is
      // not taken as a measurement.
      if (auto r = real(e.s, "round-trip-time"); r && *r > 0) rtt = *r;
      continue;
    }
    const bool sending = e.type == QLatin1String("outbound-rtp");
    if (!sending && e.type != QLatin1String("inbound-rtp")) continue;
    const bool audio = isAudio(e, *ssrc);
    StatsReport report;
    report.type = QStringLiteral("ssrc");
    // SSRC 1234 becomes "ssrc_1234_send" or "ssrc_1234_recv", so the two directions never share an
    // id.
    report.reportId = QStringLiteral("ssrc_%1_%2").arg(*ssrc).arg(sending ? "send" : "recv");
    auto& values = report.values;
    values[QStringLiteral("ssrc")] = QString::number(*ssrc);
    if (sending) {
      if (auto b = integer(e.s, "bytes-sent")) values[QStringLiteral("bytesSent")] = QString::number(*b);
      if (auto p = integer(e.s, "packets-sent")) values[QStringLiteral("packetsSent")] = QString::number(*p);
      // What a sent stream lost is known only from the peer's report, named by "remote-id". If
      // that is not there, `remote.s` is null and both loss and jitter are left out.
      const Entry remote = byId.value(text(e.s, "remote-id"));
      // webrtcbin gives -1 before the peer has reported any loss figure.
      if (auto lost = integer(remote.s, "packets-lost"); lost && *lost >= 0)
        values[QStringLiteral("packetsLost")] = QString::number(*lost);
      if (auto jitter = real(remote.s, "jitter")) values[QStringLiteral("googJitterReceived")] = number(*jitter * 1000);
      putStream(values, audio ? readings.audioSend : readings.videoSend, audio, true);
    } else {
      if (auto b = integer(e.s, "bytes-received")) values[QStringLiteral("bytesReceived")] = QString::number(*b);
      if (auto p = integer(e.s, "packets-received")) values[QStringLiteral("packetsReceived")] = QString::number(*p);
      if (auto lost = integer(e.s, "packets-lost")) values[QStringLiteral("packetsLost")] = QString::number(*lost);
      if (auto jitter = real(e.s, "jitter")) values[QStringLiteral("googJitterReceived")] = number(*jitter * 1000);
      putStream(values, audio ? readings.audioReceive : readings.videoReceive, audio, false);
    }
    reports.append(report);
  }
  for (const Entry& e : entries) {
    if (e.type != QLatin1String("candidate-pair")) continue;
    const Entry a = byId.value(text(e.s, "local-candidate-id"));
    const Entry b = byId.value(text(e.s, "remote-candidate-id"));
    // A pair is reported only when both its candidates are listed.
    if (!a.s || !b.s) continue;
    // Which end is ours is told by the addresses this side gathered, not by the entries' names.
    const bool swapped = readings.localCandidateAddresses.contains(hostPort(b.s)) &&
                         !readings.localCandidateAddresses.contains(hostPort(a.s));
    // The ends are exchanged only if the second address is ours and the first is not. When both or
    // neither are known, the order of the entry stands.
    const GstStructure* local = swapped ? b.s : a.s;
    const GstStructure* remote = swapped ? a.s : b.s;
    StatsReport report;
    report.type = QStringLiteral("googCandidatePair");
    report.reportId = QStringLiteral("Conn-") + e.id;
    auto& values = report.values;
    bool selected = false;
    // The pair itself does not say that it is in use; a transport entry names it by id.
    for (const Entry& t : entries)
      if (t.type == QLatin1String("transport") && text(t.s, "selected-candidate-pair-id") == e.id) selected = true;
    values[QStringLiteral("googActiveConnection")] = selected ? QStringLiteral("true") : QStringLiteral("false");
    values[QStringLiteral("googLocalAddress")] = hostPort(local);
    values[QStringLiteral("googRemoteAddress")] = hostPort(remote);
    values[QStringLiteral("googLocalCandidateType")] = legacyCandidateType(text(local, "candidate-type"));
    values[QStringLiteral("googRemoteCandidateType")] = legacyCandidateType(text(remote, "candidate-type"));
    const QString protocol = text(local, "protocol");
    if (!protocol.isEmpty()) values[QStringLiteral("googTransportType")] = protocol;
    // The pair's own figure goes before the one taken from the RTP reports.
    if (auto pairRtt = real(e.s, "current-round-trip-time")) rtt = *pairRtt;
    if (rtt) values[QStringLiteral("googRtt")] = number(*rtt * 1000);
    // The byte totals belong to the whole transport, so they go to the selected pair only; -1
    // means unknown.
    if (selected && readings.transportBytesSent >= 0)
      values[QStringLiteral("bytesSent")] = QString::number(readings.transportBytesSent);
    if (selected && readings.transportBytesReceived >= 0)
      values[QStringLiteral("bytesReceived")] = QString::number(readings.transportBytesReceived);
    reports.append(report);
  }
  StatsReport bwe;
  bwe.type = QStringLiteral("VideoBwe");
  bwe.reportId = QStringLiteral("bweforvideo");
  if (readings.videoSend.targetBitrate > 0)
    bwe.values[QStringLiteral("googTargetEncBitrate")] = QString::number(readings.videoSend.targetBitrate);
  if (readings.videoSend.encodedBitrate >= 0)
    bwe.values[QStringLiteral("googActualEncBitrate")] = number(readings.videoSend.encodedBitrate);
  // Appended even when it has no values, so with statistics present the list is never empty.
  reports.append(bwe);
  return reports;
}

}  // namespace rtc
