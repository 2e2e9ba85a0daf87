// Kanban event texts as the application wires them: the chat list's line and the desktop
// notification in the activity wording, the chat's due-date notice rows and the kanban bubbles in
// the chat wording.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>

#include "MessageRows.h"
#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "app/KanbanTextsWiring.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/notifications/NotificationManager.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/cells/IMMessageBoardAnnounceItem.h"
#include "ui/cells/KanbanMessageFields.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chatlist/ChatTableCellView.h"

namespace {

// Feeds one kanban event payload to the places that show it and compares the sentences they give.
// The message kind picks the sentence and the JSON fields fill it, so most tests share kMoved and
// vary only kind and sender. json() turns such an object into the text that a stored message
// carries. The wiring is installed before each test and its four content sources are cleared
// afterwards.
QString json(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Holds the fields for several kinds at once: 900 uses the card and the first list, 901 the card
// and both lists, and 907 both lists without the card.
const QJsonObject kMoved{{"cardTitle", "Fix login"}, {"boardTitle", "Backlog"}, {"newBoardTitle", "Done"}};

class KanbanTextsWiringTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    // The expected sentences are in English, so the language is fixed before any text is made.
    BundleEx::setLanguage(QStringLiteral("en"));
    app::installKanbanTexts();
  }
  void TearDown() override {
    // The sources are static and would otherwise stay set for later tests, so they are emptied
    // before the base class takes the account down.
    ChatTableCellView::setKanbanContentSource({});
    NotificationManager::setKanbanContentSource({});
    BaseMessageViewController::setKanbanContentSource({});
    cells::KanbanMessageFields::setKanbanContentSource({});
    recordtest::SignedInTest::TearDown();
  }
};

TEST_F(KanbanTextsWiringTest, ChatListRowsNameTheCard) {
  auto peer = std::make_shared<Contact>();
  peer->setID(7);
  peer->accountName = QStringLiteral("xena");
  peer->displayName = QStringLiteral("Xena X");
  constexpr int kWidth = 340;
  // Room for exactly three rows, one for each rowFor() call below; a fourth row would be painted
  // outside the image.
  QImage strip(kWidth, ChatTableCellView::kRowHeight * 3, QImage::Format_ARGB32_Premultiplied);
  strip.fill(Qt::white);
  QPainter painter(&strip);
  int painted = 0;
  // Builds a room whose last message has the given kind, paints its row and returns the line the
  // cell shows. Each call moves down one row: with a counter of 0, 1 and 2 the tops are at 0, one
  // and two row heights.
  const auto rowFor = [&](int kind, const QString& sender, const QJsonObject& payload) {
    auto last = std::make_shared<Chat>();
    last->messageType = kind;
    last->sender = sender;
    last->setText(json(payload));
    last->sendStatus = 2;
    last->time = 1'700'000'000;
    auto room = std::make_shared<ChatRoom>();
    room->setID(107);
    room->contactId = peer->contactId();
    room->ownContact = peer;
    room->lastMessage = last;
    ChatTableCellView cell;
    cell.setDataUseChatRoom(room, false);
    cell.paint(&painter, QRect(0, ChatTableCellView::kRowHeight * painted++, kWidth, ChatTableCellView::kRowHeight),
               false, false, false);
    return cell.lastMessageText();
  };
  // The sender appears by the contact's display name, "Xena X", not by the account name "xena"
  // that the message carries.
  EXPECT_EQ(rowFor(900, QStringLiteral("xena"), kMoved),
            QStringLiteral("Xena X added the card “Fix login” to the list “Backlog”"));
  // When the sender is the signed-in account, the localized word for oneself takes the place of
  // the name.
  EXPECT_EQ(rowFor(901, accountName, kMoved),
            foundation::localized(QStringLiteral("msg_last_message_sender_self")) +
                QStringLiteral(" moved the card “Fix login” from “Backlog” to “Done”"));
  // The sentence for kind 907 names no sender, although one is given.
  EXPECT_EQ(rowFor(907, QStringLiteral("xena"), kMoved), QStringLiteral("Moved all cards from “Backlog” to “Done”"));
  // Painting has to end before the image is turned into a pixmap for the snapshot.
  painter.end();
  QLabel shown;
  shown.setPixmap(QPixmap::fromImage(strip));
  shown.resize(strip.size());
  EXPECT_FALSE(testsupport::saveSnapshot(&shown, QStringLiteral("KanbanTexts-chatlist-lines")).isNull());
}

TEST_F(KanbanTextsWiringTest, DesktopNotificationsNameTheCard) {
  ASSERT_TRUE(AccountPreferenceManager::instance().setNotificationPreviewMode(0, accountName));  // the full text
  QString body;
  inDB([&](database::Connection& db) {
    // The call needs an open connection, so it runs inside inDB and hands its result out through
    // the captured string.
    body = NotificationManager::instance().getNotificationStringFromType(
        900, false, json(kMoved), QStringLiteral("xena"), true, false, accountName, nullptr, db);
  });
  EXPECT_EQ(body, QStringLiteral("xena added the card “Fix login” to the list “Backlog”"))
      << "no contact: the account name";
}

TEST_F(KanbanTextsWiringTest, DueDateNoticeRowsShowTheCardAndItsState) {
  BaseMessageViewController vc;
  vc.senderId = accountName;
  const auto model = vc.createNoticeUIModel(
      messagerows::chat(2).kind(903).time(1'700'000'000).text(json({{"cardTitle", "Launch plan"}})).build(), nullptr);
  // The item still belongs to the model, which therefore has to stay in scope while the title is
  // read. A missing model gives a null item and fails the assertion below.
  auto* item = model ? dynamic_cast<IMMessageBoardAnnounceItem*>(model->item.get()) : nullptr;
  ASSERT_TRUE(item);
  // Only the first line is compared; the text after the line break is left open.
  EXPECT_TRUE(item->title.startsWith(QStringLiteral("“Launch plan” Overdue Soon\n"))) << item->title.toStdString();
}

TEST_F(KanbanTextsWiringTest, KanbanBubblesUseTheChatWording) {
  const auto fields = cells::KanbanMessageFields::fromJSON(kMoved);
  ASSERT_TRUE(fields);
  // The same payload and kind as in the chat list, in the other wording: there the card "Fix
  // login" is named, here it is just "a card", and the list stands in straight quotes.
  EXPECT_EQ(fields->getKanbanContent(900, QStringLiteral("Xena X")),
            QStringLiteral("Xena X added a card to \"Backlog\""));
  // With no sender name the sentence starts at the verb instead of leaving a gap.
  EXPECT_EQ(fields->getKanbanContent(901, QString()), QStringLiteral("Moved this card from \"Backlog\" to \"Done\""));
}

}  // namespace
