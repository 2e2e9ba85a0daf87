// Whole numbers that records read from replies, payloads and notification dictionaries: another
// device or the service chose them, so values beyond a 64-bit whole number must read as absent.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <limits>

#include "ChatTestSupport.h"
#include "core/database/records/ConversationPaging.h"
#include "core/rooms/Announce.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"

namespace {

// The JSON value of a literal as it arrives in a reply.
QJsonValue jsonValue(const char* literal) {
  return QJsonDocument::fromJson(QByteArray("[") + literal + "]").array().at(0);
}

}  // namespace

using NumbersFromOutsideTest = chattest::ChatTest;

TEST_F(NumbersFromOutsideTest, RecordFieldsTakeWholeNumbersAndLeaveOutTheRest) {
  struct Value {
    const char* json;
    std::optional<qint64> expected;
  };
  const Value values[] = {
      {"12", 12},
      {"12.9", 12},
      {"-12.9", -12},
      {"\"12\"", 12},
      {"9007199254740993", 9007199254740993},
      {"9223372036854775807", std::numeric_limits<qint64>::max()},
      {"-9223372036854775808", std::numeric_limits<qint64>::min()},
      {"9223372036854775808", std::nullopt},
      {"9.3e18", std::nullopt},
      {"1e300", std::nullopt},
      {"-1e300", std::nullopt},
      {"null", std::nullopt},
  };
  using Reader = std::function<std::optional<qint64>(const QJsonValue&)>;
  const struct {
    const char* name;
    Reader read;
  } readers[] = {
      {"message global id",
       [](const QJsonValue& v) {
         Chat chat;
         chat.initWithDictionary({{"global_id", v.toVariant()}});
         return chat.global_id;
       }},
      {"message read-to-delete seconds",
       [](const QJsonValue& v) {
         Chat chat;
         chat.initWithDictionary({{"read_to_delete_second", v.toVariant()}});
         return chat.readToDeleteTime;
       }},
      {"contact id",
       [](const QJsonValue& v) {
         Contact contact;
         contact.initWithDictionary({{"id", v.toVariant()}});
         return contact.contactId();
       }},
      {"group member user id",
       [](const QJsonValue& v) {
         Contact member;
         member.setDataWithJSON(QJsonObject{{"userName", "m"}, {"userId", v}});
         return member.userId;
       }},
      {"announcement id",
       [](const QJsonValue& v) {
         return Announce::initWithJSONDic(QJsonObject{{"id", v}})->announceId;
       }},
      {"announcement key id",
       [](const QJsonValue& v) {
         return Announce::initWithJSONDic(QJsonObject{{"key_id", v}})->hashID;
       }},
  };
  for (const auto& reader : readers) {
    for (const Value& value : values) {
      EXPECT_EQ(reader.read(jsonValue(value.json)), value.expected) << reader.name << ": " << value.json;
    }
  }
}

// 32-bit fields: a number that does not fit is absent, never its low 32 bits (2^32 + 2 would
// otherwise read as the status 2, or name room 7 for 2^32 + 7).
TEST_F(NumbersFromOutsideTest, ThirtyTwoBitFieldsTakeOnlyWhatFits) {
  struct Value {
    const char* json;
    std::optional<int> expected;
  };
  const Value values[] = {
      {"2", 2},
      {"-7", -7},
      {"2147483647", std::numeric_limits<int>::max()},
      {"-2147483648", std::numeric_limits<int>::min()},
      {"2147483648", std::nullopt},
      {"4294967298", std::nullopt},
      {"-4294967294", std::nullopt},
      {"\"4294967303\"", std::nullopt},
  };
  using Reader = std::function<std::optional<int>(const QJsonValue&)>;
  const struct {
    const char* name;
    Reader read;
  } readers[] = {
      {"message status",
       [](const QJsonValue& v) {
         Chat chat;
         chat.initWithDictionary({{"status", v.toVariant()}});
         return chat.sendStatus;
       }},
      {"message room id",
       [](const QJsonValue& v) {
         Chat chat;
         chat.initWithDictionary({{"chat_room_id", v.toVariant()}});
         return chat.chatroomId;
       }},
      {"announcement kind",
       [](const QJsonValue& v) {
         return Announce::initWithJSONDic(QJsonObject{{"type", v}})->type;
       }},
      {"announcement group",
       [](const QJsonValue& v) {
         return Announce::initWithJSONDic(QJsonObject{{"chatroom_id", v}})->groupID;
       }},
  };
  for (const auto& reader : readers) {
    for (const Value& value : values) {
      EXPECT_EQ(reader.read(jsonValue(value.json)), value.expected) << reader.name << ": " << value.json;
    }
  }
}

TEST(LocalDayTest, MomentsBeyondAnyDateHaveNoDay) {
  const double noonUtc = 1699963200.0;  // 2023-11-14 12:00 UTC
  const QString noonDay = conversationpaging::localDayText(noonUtc);
  EXPECT_TRUE(noonDay.startsWith(QStringLiteral("2023-11-1"))) << noonDay.toStdString();
  for (double moment :
       {1e300, -1e300, 9.3e15, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(conversationpaging::localDayText(moment).isNull()) << moment;
  }

  // Rows whose moment has no day are left out of the days, as rows without a time are.
  auto row = [](std::optional<double> serverTime, std::optional<double> time) {
    auto chat = std::make_shared<Chat>();
    chat->server_time = serverTime;
    chat->time = time;
    return chat;
  };
  const ChatPtr day = row(noonUtc, std::nullopt);
  const QList<ChatPtr> rows = {row(1e300, noonUtc), day, row(std::nullopt, -1e300), row(std::nullopt, std::nullopt)};
  const auto days = conversationpaging::firstOfEachDay<ChatRoom::FirstChatsByDay>(rows);
  EXPECT_EQ(days.days, QStringList{noonDay});
  EXPECT_EQ(days.chats, QList<ChatPtr>{day});
}
