// What the base looks up for a group's senders off the GUI thread reaches everything that shows
// it when the answer comes: the senders' bubble colours recolour the rows built with them, and a
// late name reaches the pin bar, the quote bar and the reaction tooltips.
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPaintEvent>
#include <QScrollBar>

#include "GroupViewTestSupport.h"
#include "GuiThreadDatabaseCalls.h"
#include "HeldPoolRead.h"
#include "core/rooms/FeedbackGroupMessge.h"
#include "ui/chat/ChatSenderNames.h"
#include "ui/chat/IMSelectMessageView.h"
#include "ui/chat/PinMsgCell.h"
#include "ui/chat/PinMsgLabel.h"
#include "ui/chat/PinMsgView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupPins.h"

namespace grouptest {
namespace {

constexpr int kSenders = 20;

// Holds each look-up on its thread until released, noting what was asked.
struct HeldLookups : testsupport::HeldPoolRead {
  QStringList asked;

  ChatSenderNames::Lookup lookup() {
    return [this](const QString& account) {
      enter([&] { asked << account; });
      return ChatSenderNames::lookup(account);
    };
  }
};

QString senderName(int n) {
  return QStringLiteral("sender%1").arg(n, 2, 10, QLatin1Char('0'));
}

// 1..5 for most senders; sender19's row has the default look.
qint64 storedColour(int n) {
  return n == kSenders - 1 ? 0 : n % 5 + 1;
}

QColor maskOf(const IMMessageUIModelPtr& row) {
  return row->item ? row->item->maskColor : row->maskColor;
}

// The rectangles the list's viewport paints.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* viewport) { viewport->installEventFilter(this); }
  QRegion painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return QObject::eventFilter(watched, event);
  }
};

class GroupLateNamesTest : public GroupViewTest {
 protected:
  void TearDown() override {
    held.release();
    if (view) testsupport::spinUntil([&] { return !view->senderNamesPending(); });
    testsupport::drain();
    ChatSenderNames::setLookupForTesting({});
    GroupViewTest::TearDown();
  }
  void addContact(const QString& name, const QString& display, qint64 colour) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, friend, "
                                                  "text_bubble_color) VALUES (?, ?, 0, ?)"),
                                   {name, display, colour}));
    });
  }
  // A comment on a post of `sender`'s own, the n-th minute: a row in its sender's colour.
  void addComment(const QString& sender, int n) {
    const QJsonObject payload{{QStringLiteral("comment_msg"), QStringLiteral("comment %1").arg(n)},
                              {QStringLiteral("creator_name"), sender}};
    GroupChatPtr chat = messagerows::group<GroupChat>(static_cast<int>(kGroupId))
                            .sender(sender)
                            .kind(702)
                            .text(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)))
                            .status(2)
                            .readCount(1)
                            .time(kFirstTime + 60.0 * n)
                            .serverTime(kFirstTime + 60.0 * n)
                            .globalId(1000 + n)
                            .build();
    ASSERT_TRUE(chat->create());
  }
  void addReaction(qint64 globalId, const QString& owner) {
    auto reaction = std::make_shared<FeedbackGroupMessge>();
    reaction->global_id = 900000 + globalId;
    reaction->feedback_type = 1;
    reaction->feedback_value = 1;
    reaction->feedback_comment = QStringLiteral("");
    reaction->feedback_global_id = globalId;
    reaction->sever_time = kFirstTime;
    reaction->owner = owner;
    reaction->chatroom_id = static_cast<int>(kGroupId);
    ASSERT_TRUE(reaction->create());
  }
  // Shown as the opener shows it (given the group it read), without waiting for the looked-up names.
  void open(const GroupInfoPtr& info) {
    view = std::make_unique<GroupIMViewController>();
    view->roomInfo_ = info;
    view->resize(640, 2400);
    view->show();
    ASSERT_TRUE(testsupport::spinUntil([&] {
      return view->configedForTesting() && !view->pageReadPending() && view->roomInfo_->hasMemberContacts();
    }));
  }

  HeldLookups held;
};

TEST_F(GroupLateNamesTest, NewSendersColoursComeOffTheGuiThreadAndRecolourTheirRows) {
  addGroup();
  for (int n = 0; n < kSenders; ++n) addContact(senderName(n), senderName(n).toUpper(), storedColour(n));
  for (int n = 0; n < kSenders; ++n) addComment(senderName(n), n);
  ChatSenderNames::setLookupForTesting(held.lookup());
  const GroupInfoPtr info = group();
  testsupport::GuiThreadDatabaseCalls calls;
  open(info);
  ASSERT_EQ(view->rows.size(), kSenders);
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() >= 1; }));

  // While the look-ups are held every row has the default look, and the GUI thread read nothing.
  for (const IMMessageUIModelPtr& row : view->rows) EXPECT_FALSE(maskOf(row).isValid());
  EXPECT_EQ(calls.count(), 0);
  PaintWatch paints(view->tableView()->viewport());

  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->senderNamesPending(); }));
  EXPECT_TRUE(held.offGuiThread());
  EXPECT_EQ(calls.count(), 0) << "no database read on the GUI thread";
  EXPECT_EQ(QSet<QString>(held.asked.cbegin(), held.asked.cend()).size(), held.asked.size())
      << "one look-up per sender serves its name and its colour";
  for (int i = 0; i < view->rows.size(); ++i) {
    const IMMessageUIModelPtr& row = view->rows[i];
    const int n = row->tag->sender.mid(6).toInt();
    EXPECT_EQ(maskOf(row), StyleUtil::getBubbleColorByNumber(storedColour(n))) << row->tag->sender.toStdString();
    // A recoloured row on screen is painted again.
    if (storedColour(n) != 0) {
      const QRect shown = view->tableView()->rectOfRow(i).toAlignedRect().translated(
          0, -view->tableView()->verticalScrollBar()->value());
      EXPECT_TRUE(testsupport::spinUntil([&] { return paints.painted.intersects(shown); })) << i;
    }
  }

  // A contact's new colour reaches its rows; the others keep theirs.
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Contact SET text_bubble_color = 9 WHERE account_name = ?"),
                                 {senderName(0)}));
  });
  testsupport::GuiThreadDatabaseCalls again;
  view->senderContactChanged(senderName(0));
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return maskOf(view->rows.front()) == StyleUtil::getBubbleColorByNumber(9); }));
  EXPECT_EQ(maskOf(view->rows[1]), StyleUtil::getBubbleColorByNumber(storedColour(1)));
  EXPECT_EQ(again.count(), 0);
}

TEST_F(GroupLateNamesTest, ALateNameReachesThePinBarQuoteBarAndTooltipAtOnce) {
  // Zed left the group: the base looks his contact's name up, his account name standing meanwhile.
  addGroup();
  addContact(QStringLiteral("zed"), QStringLiteral("Zed Contact"), 0);
  addMessage(QStringLiteral("bob"), 0);
  const GroupChatPtr his = addMessage(QStringLiteral("zed"), 1);
  addReaction(1001, QStringLiteral("zed"));
  ChatSenderNames::setLookupForTesting(held.lookup());
  open(group());
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() >= 1; }));
  const int row = static_cast<int>(view->rows.size()) - 1;
  const IMMessageUIModelPtr& shown = view->rows[row];
  ASSERT_EQ(shown->tag->sender, QStringLiteral("zed"));
  shown->tag->setFeedback_record(R"({"feedback_type":1,"feedback_value":{"1":1}})");

  // Meanwhile each place shows the account name.
  view->pins().addPinChat(his);
  view->pins().pinTableViewReload();
  view->showSelectMessageView(shown->tag, IMSelectMessageView::MessageObject(shown));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->tableViewGetFeedbackInfoTooltip(row).isNull(); }));
  const auto pinLine = [&] {
    const QList<PinMsgCell*> cells = view->pins().visibleCellsForTesting();
    return cells.isEmpty() ? QString() : cells.front()->pinMsgView()->subTitleLabel()->text();
  };
  ASSERT_TRUE(pinLine().startsWith(QStringLiteral("zed  "))) << pinLine().toStdString();
  ASSERT_EQ(view->selectMessageView()->titleLabel->stringValue(), QStringLiteral("zed"));
  ASSERT_EQ(view->tableViewGetFeedbackInfoTooltip(row), QStringLiteral("zed"));

  // The answer alone renames them all.
  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->senderNamesPending(); }));
  ASSERT_EQ(shown->senderDisplayName, QStringLiteral("Zed Contact"));
  EXPECT_TRUE(pinLine().startsWith(QStringLiteral("Zed Contact  "))) << pinLine().toStdString();
  EXPECT_EQ(view->selectMessageView()->titleLabel->stringValue(), QStringLiteral("Zed Contact"));
  EXPECT_EQ(view->tableViewGetFeedbackInfoTooltip(row), QStringLiteral("Zed Contact"));
}

}  // namespace
}  // namespace grouptest
