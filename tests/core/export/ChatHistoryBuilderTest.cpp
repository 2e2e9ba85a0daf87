#include <gtest/gtest.h>

#include <QDateTime>

#include "ChatRoomTestSupport.h"
#include "core/export/ChatHistoryBuilder.h"
#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"

namespace {

const QString kHi = QStringLiteral("{\"msg\":\"hi\"}");

class ChatHistoryBuilderTest : public roomtest::ChatRoomTest {};

// The exported kinds differ between one-to-one and group rows only for the call kind; every
// kind outside the table is left out of both.
TEST_F(ChatHistoryBuilderTest, KindsTableOneToOneAndGroup) {
  struct Case {
    int kind;
    bool oneToOne;
    bool group;
    bool bracketed;
  };
  const Case cases[] = {
      {Chat::kTypeText, true, true, false},
      {Chat::kTypeCall, true, false, true},
      {Chat::kTypeImage, true, true, true},
      {Chat::kTypeVoice, true, true, true},
      {Chat::kTypeGif, true, true, true},
      {Chat::kTypeFile, true, true, true},
      {Chat::kTypeSticker, true, true, true},
      {Chat::kTypeContactCard, true, true, true},
      {Chat::kTypeVideo, false, false, false},
      {Chat::kTypePin, false, false, false},
      {Chat::kTypeAnnouncement, false, false, false},
      {Chat::kTypeAlbum, false, false, false},
      {Chat::kTypeHidden, false, false, false},
  };
  for (const Case& c : cases) {
    const ChatPtr chat = messagerows::chat(7).sender(accountName).kind(c.kind).status(2).text(kHi).build();
    const GroupChatPtr group = messagerows::group(9).sender(accountName).kind(c.kind).text(kHi).build();
    const std::optional<QString> chatText = exporting::historyText(*chat);
    const std::optional<QString> groupText = exporting::historyText(*group);
    EXPECT_EQ(chatText.has_value(), c.oneToOne) << c.kind;
    EXPECT_EQ(groupText.has_value(), c.group) << c.kind;
    if (c.kind == Chat::kTypeFile) {
      const QString file = QStringLiteral("[") + foundation::localized(QStringLiteral("File")) + QStringLiteral("]");
      EXPECT_EQ(chatText.value_or(QString()), file);
      EXPECT_EQ(groupText.value_or(QString()), file);
    } else if (c.kind == Chat::kTypeCall) {
      EXPECT_EQ(chatText.value_or(QString()), QStringLiteral("[") + chat->getCallDescription() + QStringLiteral("]"));
    } else if (c.oneToOne) {
      const QString expected =
          c.bracketed ? QStringLiteral("[") + chat->getMessageString() + QStringLiteral("]") : chat->getMessageString();
      EXPECT_EQ(chatText.value_or(QString()), expected) << c.kind;
      EXPECT_FALSE(chat->getMessageString().isEmpty()) << c.kind;
    }
  }
  EXPECT_EQ(exporting::historyText(*messagerows::chat(7).kind(Chat::kTypeText).text(kHi).build()).value_or(QString()),
            QStringLiteral("hi"));
}

// Own messages carry the account's display name, a contact's its search key, an unknown sender
// an empty name; entries without text are left out and the rest keep their order.
TEST_F(ChatHistoryBuilderTest, NamesAndLeftOutRecords) {
  ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Alice A")));
  addContact(QStringLiteral("bob"));  // display name "bob-display"
  const QList<ChatPtr> records = {
      messagerows::chat(7).sender(accountName).text(kHi).time(1000).build(),
      messagerows::chat(7).sender(QStringLiteral("bob")).text(QStringLiteral("{\"msg\":\"yo\"}")).time(1100).build(),
      messagerows::chat(7).sender(QStringLiteral("bob")).text(QStringLiteral("{\"msg\":\"\"}")).time(1150).build(),
      messagerows::chat(7).sender(QStringLiteral("bob")).kind(Chat::kTypeVideo).text(kHi).time(1160).build(),
      messagerows::chat(7)
          .sender(QStringLiteral("stranger"))
          .text(QStringLiteral("{\"msg\":\"a\\nb\"}"))
          .time(1200)
          .build(),
  };
  const ChatHistoryList list = exporting::makeHistoryList(records);
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0]->chatUserName, QStringLiteral("Alice A"));
  EXPECT_EQ(list[1]->chatUserName, QStringLiteral("bob-display"));
  EXPECT_EQ(list[1]->chatMessage, QStringLiteral("yo"));
  EXPECT_EQ(list[2]->chatUserName, QStringLiteral(""));
  EXPECT_EQ(list[2]->chatMessage, QStringLiteral("a\nb"));
}

// The time text uses the server time, else the local time, and the calendar year: on
// 29 December of a year whose last week belongs to the next year it still reads that year.
TEST_F(ChatHistoryBuilderTest, TimeTextUsesServerTimeAndCalendarYear) {
  const double dec29 = QDateTime(QDate(2025, 12, 29), QTime(9, 5)).toSecsSinceEpoch();
  const double jan1 = QDateTime(QDate(2027, 1, 1), QTime(0, 30)).toSecsSinceEpoch();
  EXPECT_EQ(exporting::historyTime(*messagerows::chat(7).time(jan1).serverTime(dec29).build()),
            QStringLiteral("2025/12/29 09:05"));
  EXPECT_EQ(exporting::historyTime(*messagerows::chat(7).time(jan1).build()), QStringLiteral("2027/01/01 00:30"));
  EXPECT_EQ(exporting::historyTime(*messagerows::group(9).time(dec29).build()), QStringLiteral("2025/12/29 09:05"));
}

}  // namespace
