// The opus bit-rate cap and the opus-first codec order of both call generations' description
// edits, on descriptions shaped like the ones the peer-connection layer makes.
#include <gtest/gtest.h>

#include <QStringList>

#include "core/calls/SdpEdits.h"

using calls::PeerSdpEdits;
using calls::SdpEdits;

namespace {

QString sdpOf(const QStringList& lines) {
  return lines.join(QStringLiteral("\r\n"));
}

// An offer with audio then video, opus at 111 and the media line listing it last.
const QStringList kOffer{
    "v=0",
    "o=- 4611731400430051336 2 IN IP4 127.0.0.1",
    "s=-",
    "t=0 0",
    "a=group:BUNDLE 0 1",
    "m=audio 9 UDP/TLS/RTP/SAVPF 103 104 9 0 8 111",
    "c=IN IP4 0.0.0.0",
    "a=mid:0",
    "a=rtpmap:103 ISAC/16000",
    "a=rtpmap:104 ISAC/32000",
    "a=rtpmap:9 G722/8000",
    "a=rtpmap:0 PCMU/8000",
    "a=rtpmap:8 PCMA/8000",
    "a=rtpmap:111 opus/48000/2",
    "a=fmtp:111 minptime=10;useinbandfec=1",
    "m=video 9 UDP/TLS/RTP/SAVPF 96 97",
    "a=mid:1",
    "a=rtpmap:96 VP8/90000",
    "a=rtpmap:97 VP9/90000",
    "",
};

QStringList replaced(QStringList lines, qsizetype index, const QString& line) {
  lines[index] = line;
  return lines;
}

}  // namespace

// The edit both generations apply: the cap lands on the opus format line with its blank after
// the semicolon, opus leads the audio formats, the video line and type are untouched, and a
// second pass changes nothing.
TEST(SdpEditsTest, ChangeLocalSdpCapsOpusAndListsItFirstOnce) {
  const QStringList expected = replaced(replaced(kOffer, 5, "m=audio 9 UDP/TLS/RTP/SAVPF 111 103 104 9 0 8"), 14,
                                        "a=fmtp:111 minptime=10;useinbandfec=1; maxaveragebitrate=16000");
  for (auto edit : {&SdpEdits::changeLocalSDP, &PeerSdpEdits::changeLocalSDP}) {
    const rtc::SessionDescription once = edit({rtc::SdpType::Answer, sdpOf(kOffer)});
    EXPECT_EQ(once.type, rtc::SdpType::Answer);
    EXPECT_EQ(once.sdp, sdpOf(expected));
    EXPECT_EQ(edit(once).sdp, once.sdp);
  }
}

// The bit-rate cap alone: what it edits and what it leaves.
TEST(SdpEditsTest, BitrateCapTouchesOnlyTheOpusFormatLineAfterItsMapping) {
  struct Case {
    const char* name;
    QStringList in;
    QStringList out;
  };
  const QStringList capped = replaced(kOffer, 14, "a=fmtp:111 minptime=10;useinbandfec=1; maxaveragebitrate=24000");
  QStringList formatFirst = kOffer;
  formatFirst.move(14, 13);  // the format line before its mapping line
  QStringList noOpus = kOffer;
  noOpus.removeAt(14);
  noOpus.removeAt(13);
  const QStringList alreadyCapped = replaced(kOffer, 14, "a=fmtp:111 minptime=10; maxaveragebitrate=32000");
  const QStringList noFormatLine = QStringList(kOffer.mid(0, 14)) + kOffer.mid(15);
  const Case cases[] = {
      {"capped with the given rate", kOffer, capped},
      {"no opus mapping", noOpus, noOpus},
      {"format line before the mapping", formatFirst, formatFirst},
      {"already capped keeps its value", alreadyCapped, alreadyCapped},
      {"no format line for opus", noFormatLine, noFormatLine},
  };
  for (const Case& c : cases) {
    for (auto edit : {&SdpEdits::setSDPMaxBitRate, &PeerSdpEdits::setSDPMaxBitRate}) {
      EXPECT_EQ(edit({rtc::SdpType::Offer, sdpOf(c.in)}, 24000).sdp, sdpOf(c.out)) << c.name;
    }
  }
}

// The codec order edit on the audio media line alone.
TEST(SdpEditsTest, CodecOrderMovesTheCodecsPayloadTypesToTheFront) {
  struct Case {
    const char* name;
    QStringList lines;
    QString expectedOlder;  // the first audio media line afterwards
    QString expectedPeer;
  };
  const QString kSame = QStringLiteral("m=audio 9 UDP/TLS/RTP/SAVPF 103 104 111 0");
  const Case cases[] = {
      {"the three leading fields stay",
       {"m=audio 9 UDP/TLS/RTP/SAVPF 103 104 111 0", "a=rtpmap:111 opus/48000/2"},
       "m=audio 9 UDP/TLS/RTP/SAVPF 111 103 104 0",
       "m=audio 9 UDP/TLS/RTP/SAVPF 111 103 104 0"},
      {"two mappings keep their line order",
       {"m=audio 9 UDP/TLS/RTP/SAVPF 0 63 8 111", "a=rtpmap:111 opus/48000/2", "a=rtpmap:63 opus/48000/2"},
       "m=audio 9 UDP/TLS/RTP/SAVPF 111 63 0 8",
       "m=audio 9 UDP/TLS/RTP/SAVPF 111 63 0 8"},
      {"a mapped type absent from the media line is ignored",
       {"m=audio 9 UDP/TLS/RTP/SAVPF 103 104 111 0", "a=rtpmap:111 opus/48000/2", "a=rtpmap:120 opus/48000/2"},
       "m=audio 9 UDP/TLS/RTP/SAVPF 111 103 104 0",
       "m=audio 9 UDP/TLS/RTP/SAVPF 111 103 104 0"},
      {"a type listed twice: every copy moves in the older edit, the first in the controller's",
       {"m=audio 9 UDP/TLS/RTP/SAVPF 103 111 0 111", "a=rtpmap:111 opus/48000/2"},
       "m=audio 9 UDP/TLS/RTP/SAVPF 111 103 0",
       "m=audio 9 UDP/TLS/RTP/SAVPF 111 103 0 111"},
      {"a port equal to the payload type stays the port",
       {"m=audio 111 RTP/AVP 0 111", "a=rtpmap:111 opus/48000/2"},
       "m=audio 111 RTP/AVP 111 0",
       "m=audio 111 RTP/AVP 111 0"},
      {"the codec name is case-sensitive", {kSame, "a=rtpmap:111 OPUS/48000/2"}, kSame, kSame},
      {"a mapping line without a blank gives no type", {kSame, "a=rtpmap:111opus"}, kSame, kSame},
  };
  for (const Case& c : cases) {
    const rtc::SessionDescription in{rtc::SdpType::Offer, sdpOf(c.lines)};
    EXPECT_EQ(SdpEdits::moveISACToTop(in, "opus").sdp.split("\r\n").first(), c.expectedOlder) << c.name;
    EXPECT_EQ(PeerSdpEdits::moveISACToTop(in, "opus").sdp.split("\r\n").first(), c.expectedPeer) << c.name;
  }
}

// Only the first audio media line is reordered; a description without one passes unchanged.
TEST(SdpEditsTest, CodecOrderEditsOnlyTheFirstAudioLine) {
  const QStringList twoAudio{"m=audio 9 RTP/SAVPF 0 111", "a=rtpmap:111 opus/48000/2", "m=audio 9 RTP/SAVPF 0 111"};
  const QStringList noAudio{"m=video 9 RTP/SAVPF 96", "a=rtpmap:111 opus/48000/2"};
  for (auto edit : {&SdpEdits::moveISACToTop, &PeerSdpEdits::moveISACToTop}) {
    EXPECT_EQ(edit({rtc::SdpType::Offer, sdpOf(twoAudio)}, "opus").sdp,
              sdpOf({"m=audio 9 RTP/SAVPF 111 0", "a=rtpmap:111 opus/48000/2", "m=audio 9 RTP/SAVPF 0 111"}));
    EXPECT_EQ(edit({rtc::SdpType::Offer, sdpOf(noAudio)}, "opus").sdp, sdpOf(noAudio));
    EXPECT_EQ(edit({rtc::SdpType::Offer, QString()}, "opus").sdp, QString());
  }
}
