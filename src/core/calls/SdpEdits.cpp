/*
 * Splits a session description into lines, edits them and joins them again under the same type.
 * One helper appends a bit-rate parameter to the opus format line, the other reorders the payload
 * types of the audio media line. The methods of both structs only forward to these helpers, and
 * changeLocalSDP() chains the two, cap first. When a helper finds no line to edit, the text comes
 * back unchanged. No state is kept between calls.
 */
#include "core/calls/SdpEdits.h"

#include "platform/Format.h"

namespace calls {

namespace {

// Used both to split and to join, so a final line break survives: it splits off an empty last
// piece, and joining puts it back.
const QString kLineBreak = QStringLiteral("\r\n");

// The text between a line's first ":" and the first " " after it; null when the line lacks
// either (or its first blank comes before its first colon).
QString payloadTypeOf(const QString& line) {
  const qsizetype colon = line.indexOf(QLatin1Char(':'));
  const qsizetype blank = line.indexOf(QLatin1Char(' '));
  if (colon < 0 || blank < 0 || blank < colon) return {};
  // For "a=rtpmap:111 opus/48000/2" the colon is at 8 and the blank at 12, so 12 - 8 - 1 = 3
  // characters from 9 give "111".
  return line.mid(colon + 1, blank - colon - 1);
}

rtc::SessionDescription withLines(const rtc::SessionDescription& description, const QStringList& lines) {
  return rtc::SessionDescription{description.type, lines.join(kLineBreak)};
}

rtc::SessionDescription capOpusBitrate(const rtc::SessionDescription& description, int maxBitrate) {
  QStringList lines = description.sdp.split(kLineBreak);
  QString formatPrefix;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines.at(i);
    // A null prefix means opus's rtpmap line is still being looked for. Format lines that come
    // before it are therefore passed over.
    if (formatPrefix.isNull()) {
      if (!line.contains(QLatin1String("rtpmap")) || !line.contains(QLatin1String("opus/"))) continue;
      const QString payloadType = payloadTypeOf(line);
      if (!payloadType.isNull()) formatPrefix = platform::stringWithFormat("a=fmtp:%@", payloadType);
      continue;
    }
    if (!line.contains(formatPrefix)) continue;
    // A cap that is already there stays, even if it differs from `maxBitrate`. The loop ends after
    // this line in both cases.
    if (!line.contains(QLatin1String("maxaveragebitrate")))
      lines[i] += platform::stringWithFormat("; maxaveragebitrate=%d", maxBitrate);
    break;
  }
  return withLines(description, lines);
}

// Moves the codec's payload types to the front of the first audio media line's formats. Only the
// format fields (after media, port and protocol) are searched, so a port that happens to equal a
// payload type stays where it is.
rtc::SessionDescription preferCodec(const rtc::SessionDescription& description, const QString& codec, bool everyCopy) {
  QStringList lines = description.sdp.split(kLineBreak);
  QStringList payloadTypes;
  qsizetype mediaLine = -1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines.at(i);
    if (line.contains(QLatin1String("a=rtpmap:")) && line.contains(codec)) {
      const QString payloadType = payloadTypeOf(line);
      if (!payloadType.isNull()) payloadTypes.append(payloadType);
    }
    if (mediaLine < 0 && line.contains(QLatin1String("m=audio"))) mediaLine = i;
  }
  // With no such codec or no audio section there is nothing to reorder.
  if (payloadTypes.isEmpty() || mediaLine < 0) return description;
  constexpr qsizetype kFirstFormat = 3;
  QStringList fields = lines.at(mediaLine).split(QLatin1Char(' '));
  // Runs backwards because each type is inserted at the same index. With types 111 and 63 and
  // formats "9 63 111", 63 gives "63 9 111", then 111 gives "111 63 9".
  for (qsizetype p = payloadTypes.size() - 1; p >= 0; --p) {
    const QString& payloadType = payloadTypes.at(p);
    bool found = false;
    for (qsizetype f = kFirstFormat; f < fields.size();) {
      // After a removal `f` stays, since the next field has moved into its place. With formats "0
      // 111 111", `everyCopy` gives "111 0"; without it the second copy stays: "111 0 111".
      if (fields.at(f) == payloadType && (everyCopy || !found)) {
        fields.removeAt(f);
        found = true;
      } else {
        ++f;
      }
    }
    // A type the media line does not list is not added to it.
    if (found) fields.insert(kFirstFormat, payloadType);
  }
  lines[mediaLine] = fields.join(QLatin1Char(' '));
  return withLines(description, lines);
}

}  // namespace

rtc::SessionDescription SdpEdits::changeLocalSDP(const rtc::SessionDescription& description) {
  return moveISACToTop(setSDPMaxBitRate(description, kOpusMaxAverageBitrate),
                       QString::fromLatin1(kPreferredAudioCodec));
}

rtc::SessionDescription SdpEdits::setSDPMaxBitRate(const rtc::SessionDescription& description, int maxBitrate) {
  return capOpusBitrate(description, maxBitrate);
}

rtc::SessionDescription SdpEdits::moveISACToTop(const rtc::SessionDescription& description, const QString& codec) {
  return preferCodec(description, codec, true);
}

rtc::SessionDescription PeerSdpEdits::changeLocalSDP(const rtc::SessionDescription& description) {
  return moveISACToTop(setSDPMaxBitRate(description, kOpusMaxAverageBitrate),
                       QString::fromLatin1(kPreferredAudioCodec));
}

rtc::SessionDescription PeerSdpEdits::setSDPMaxBitRate(const rtc::SessionDescription& description, int maxBitrate) {
  return capOpusBitrate(description, maxBitrate);
}

rtc::SessionDescription PeerSdpEdits::moveISACToTop(const rtc::SessionDescription& description, const QString& codec) {
  return preferCodec(description, codec, false);
}

}  // namespace calls
