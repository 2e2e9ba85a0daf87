// The JSON forms of descriptions and candidates, both ways.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "core/calls/SignalingJson.h"

// Each type goes out through the object, byte and string forms and must come back unchanged from
// the object form.
TEST(SignalingJsonTest, DescriptionsRoundTripByTypeName) {
  const QString sdp = QStringLiteral("v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\n");
  for (auto [type, name] : {std::pair{rtc::SdpType::Offer, "offer"}, std::pair{rtc::SdpType::PrAnswer, "pranswer"},
                            std::pair{rtc::SdpType::Answer, "answer"}}) {
    const QJsonObject json = calls::JSONDict({type, sdp});
    EXPECT_EQ(json, (QJsonObject{{"type", name}, {"sdp", sdp}}));
    const auto back = calls::descriptionFromJSONDictionary(json);
    // Must stay an ASSERT: the lines below dereference the optional, which is empty when parsing
    // refuses the input.
    ASSERT_TRUE(back) << name;
    EXPECT_EQ(back->type, type);
    EXPECT_EQ(back->sdp, sdp);
    // Compared as parsed objects, so key order and spacing in the bytes don't matter.
    EXPECT_EQ(QJsonDocument::fromJson(calls::JSONData({type, sdp})).object(), json);
    EXPECT_FALSE(calls::JSONData({type, sdp}).contains('\n'));  // compact: the SDP's breaks are escaped
    EXPECT_EQ(calls::JSONString({type, sdp}).toUtf8(), calls::JSONData({type, sdp}));
  }
  // Type names match exactly, case included: "offer" parses, "Offer" gives no description.
  for (const char* name : {"rollback", "Offer", ""})
    EXPECT_FALSE(calls::descriptionFromJSONDictionary({{"type", name}, {"sdp", sdp}})) << name;
}

TEST(SignalingJsonTest, CandidatesRoundTripAndTakeTheIndexAsAWholeNumber) {
  // The server URL is filled in so that the exact comparison below fails if it ever reaches the
  // JSON.
  const rtc::IceCandidate candidate{"candidate:1 1 udp 2122260223 192.168.1.2 50000 typ host", "0", 1, "stun:x"};
  const QJsonObject json = calls::JSONDictionary(candidate);
  EXPECT_EQ(json, (QJsonObject{{"candidate", candidate.candidate}, {"sdpMid", "0"}, {"sdpMLineIndex", 1}}));
  const QByteArray data = calls::JSONData(candidate);
  EXPECT_TRUE(data.contains('\n'));  // pretty-printed
  QJsonObject withType = json;
  // The byte form carries a "type" key that the plain dictionary lacks, so the two are not
  // interchangeable.
  withType.insert("type", "candidate");
  EXPECT_EQ(QJsonDocument::fromJson(data).object(), withType);

  // QJsonValue::toInt() alone would turn the string "1" into 0, so text needs its own conversion.
  for (const QJsonValue& index : {QJsonValue(1), QJsonValue(1.0), QJsonValue("1")}) {
    const rtc::IceCandidate back = calls::candidateFromJSONDictionary(
        {{"candidate", candidate.candidate}, {"sdpMid", "0"}, {"sdpMLineIndex", index}});
    EXPECT_EQ(back.sdpMLineIndex, 1);
    EXPECT_EQ(back.candidate, candidate.candidate);
    EXPECT_EQ(back.sdpMid, "0");
    EXPECT_TRUE(back.serverUrl.isEmpty());  // never sent
  }
}
