#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonDocument>

#include "ChatRoomTestSupport.h"
#include "core/export/ChatHistoryBuilder.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/kanban/KanbanMessage.h"
#include "core/session/LoginManager.h"

namespace {

const QString kHi = QStringLiteral("{\"msg\":\"hi\"}");

class ChatHistoryBuilderTest : public roomtest::ChatRoomTest {};

// Every row kind reads in the export as it reads in the chat: the media names once bracketed,
// a kanban row in its bubble's wording (the due date's too), post and album notices by their
// names; rows that show no text there (reactions, notices, removed rows) are left out. One-to-one
// and group rows differ only in the call kind.
TEST_F(ChatHistoryBuilderTest, EveryRowKindReadsAsInTheChat) {
  exporting::setKanbanTextSource([](int kind, const QJsonObject& payload) {
    return KanbanMessage::getKanbanContent(kind, KanbanMessage::initWithJSONDic(payload), QStringLiteral(""), false);
  });
  const QString card = QStringLiteral(R"({"cardTitle":"Report","boardTitle":"Doing","secondBoardTitle":"Done"})");
  const auto kanban = [&](int kind) {
    return KanbanMessage::getKanbanContent(
        kind, KanbanMessage::initWithJSONDic(QJsonDocument::fromJson(card.toUtf8()).object()), QStringLiteral(""),
        false);
  };
  struct Case {
    int kind;
    QString payload;
    std::optional<QString> oneToOne;
    std::optional<QString> group;
  };
  const Case cases[] = {
      {Chat::kTypeText, kHi, QStringLiteral("hi"), QStringLiteral("hi")},
      {Chat::kTypeImage, kHi, QStringLiteral("[Photo]"), QStringLiteral("[Photo]")},
      {Chat::kTypeAlbum, kHi, QStringLiteral("[Photo]"), QStringLiteral("[Photo]")},
      {Chat::kTypeGif, kHi, QStringLiteral("[GIF]"), QStringLiteral("[GIF]")},
      {Chat::kTypeSticker, kHi, QStringLiteral("[Sticker]"), QStringLiteral("[Sticker]")},
      {Chat::kTypeContactCard, kHi, QStringLiteral("[Contact]"), QStringLiteral("[Contact]")},
      {Chat::kTypeVideo, kHi, QStringLiteral("[Video]"), QStringLiteral("[Video]")},
      {Chat::kTypeVoice, QStringLiteral(R"({"voice_duration":65})"), QStringLiteral("[Voice message] 1:05"),
       QStringLiteral("[Voice message] 1:05")},
      {Chat::kTypeFile, QStringLiteral(R"({"file_name":"a.pdf"})"), QStringLiteral("[File] a.pdf"),
       QStringLiteral("[File] a.pdf")},
      {Chat::kTypeFile, kHi, QStringLiteral("[File]"), QStringLiteral("[File]")},
      {foundation::kTypePostAdded, kHi, QStringLiteral("[Post]"), QStringLiteral("[Post]")},
      {foundation::kTypeAlbumPosted, kHi, QStringLiteral("[Album]"), QStringLiteral("[Album]")},
      {foundation::kTypeKanbanDueDateAdded, card, kanban(foundation::kTypeKanbanDueDateAdded),
       kanban(foundation::kTypeKanbanDueDateAdded)},
      {foundation::kTypeKanbanCardMoved, card, kanban(foundation::kTypeKanbanCardMoved),
       kanban(foundation::kTypeKanbanCardMoved)},
      {foundation::kTypeKanbanOverdue, card, kanban(foundation::kTypeKanbanOverdue),
       kanban(foundation::kTypeKanbanOverdue)},
      {Chat::kTypeCall, kHi, std::nullopt, std::nullopt},  // one-to-one: below
      {foundation::kTypeReaction, kHi, std::nullopt, std::nullopt},
      {Chat::kTypeAnnouncement, kHi, std::nullopt, std::nullopt},
      {Chat::kTypeHidden, kHi, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const ChatPtr chat = messagerows::chat(7).sender(accountName).kind(c.kind).status(2).text(c.payload).build();
    const GroupChatPtr group = messagerows::group(9).sender(accountName).kind(c.kind).text(c.payload).build();
    if (c.oneToOne) {
      EXPECT_FALSE(c.oneToOne->isEmpty());
    }
    if (c.kind != Chat::kTypeCall) {
      EXPECT_EQ(exporting::historyText(*chat), c.oneToOne);
    }
    EXPECT_EQ(exporting::historyText(*group), c.group);
  }
  const ChatPtr call = messagerows::chat(7).sender(accountName).kind(Chat::kTypeCall).status(2).text(kHi).build();
  EXPECT_EQ(exporting::historyText(*call), QStringLiteral("[") + call->getCallDescription() + QStringLiteral("]"));
  exporting::setKanbanTextSource(nullptr);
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
      messagerows::chat(7).sender(QStringLiteral("bob")).kind(foundation::kTypeReaction).text(kHi).time(1160).build(),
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
