// Contacts' names that the view base gives a group's rows (senders outside the member list,
// forwarded-from origins) are looked up off the GUI thread: the rows show the account name until
// the answer comes, one look-up serves every view asking meanwhile, and a view gone before the
// answer is left alone.
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "GroupViewTestSupport.h"
#include "GuiThreadDatabaseCalls.h"
#include "HeldPoolRead.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/ChatSenderNames.h"

namespace grouptest {
namespace {

constexpr int kSenders = 30;
constexpr int kMessages = 60;

// Holds each look-up on its thread until released, noting what was asked.
struct HeldNames : testsupport::HeldPoolRead {
  QStringList asked;

  ChatSenderNames::Lookup lookup() {
    return [this](const QString& account) {
      enter([&] { asked << account; });
      return ChatSenderNames::lookup(account);
    };
  }
};

// Senders who are no members of the group (they left it): the base names them from their contacts.
QString senderName(int n) {
  return QStringLiteral("sender%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString contactName(int n) {
  return QStringLiteral("Sender %1").arg(n, 2, 10, QLatin1Char('0'));
}

class GroupSenderNamesTest : public GroupViewTest {
 protected:
  void TearDown() override {
    held.release();
    testsupport::drain();
    ChatSenderNames::setLookupForTesting({});
    GroupViewTest::TearDown();
  }

  qint64 addContact(const QString& name, const QString& display) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(
          db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, friend) VALUES (?, ?, 0)"),
                           {name, display}));
      id = db.lastInsertRowId();
    });
    return id;
  }
  // The n-th minute's text of `sender`, forwarded from `origin` when one is given.
  void addText(const QString& sender, int n, const QString& origin = QString()) {
    QJsonObject payload{{QStringLiteral("msg"), QStringLiteral("message %1").arg(n)}};
    if (!origin.isEmpty()) payload.insert(QStringLiteral("forward_from"), origin);
    GroupChatPtr chat = messagerows::group<GroupChat>(static_cast<int>(kGroupId))
                            .sender(sender)
                            .kind(0)
                            .text(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)))
                            .status(2)
                            .readCount(1)
                            .time(kFirstTime + 60.0 * n)
                            .serverTime(kFirstTime + 60.0 * n)
                            .globalId(1000 + n)
                            .build();
    ASSERT_TRUE(chat->create());
  }
  // kSenders senders with contacts, kMessages texts in turn; the last one forwarded from carol.
  void addManySenders() {
    addGroup();
    for (int n = 0; n < kSenders; ++n) addContact(senderName(n), contactName(n));
    addContact(QStringLiteral("carol"), QStringLiteral("Carol C"));
    for (int n = 0; n < kMessages - 1; ++n) addText(senderName(n % kSenders), n);
    addText(senderName(0), kMessages - 1, QStringLiteral("carol"));
  }
  // As the opener makes it, given the group it read.
  std::unique_ptr<GroupIMViewController> openView(const GroupInfoPtr& info) {
    auto opened = std::make_unique<GroupIMViewController>();
    opened->roomInfo_ = info;
    opened->resize(640, 480);
    opened->show();
    EXPECT_TRUE(testsupport::spinUntil([&] {
      return opened->configedForTesting() && !opened->pageReadPending() && opened->roomInfo_->hasMemberContacts();
    }));
    return opened;
  }
  // The sender's name on each of the view's rows of that sender.
  static QStringList namesOf(const GroupIMViewController& shown, const QString& sender) {
    QStringList names;
    for (const IMMessageUIModelPtr& row : shown.rows)
      if (row->tag && row->tag->sender == sender) names << row->senderDisplayName;
    return names;
  }
  static QString forwardLine(const GroupIMViewController& shown) {
    const IMMessageUIModelPtr& last = shown.rows.back();
    auto* text = dynamic_cast<IMMessageTextItem*>(last->item.get());
    return text && text->forwardDisplayString ? text->forwardDisplayString->plainText() : QString();
  }
  // The senders of the view's rows, each once.
  static QSet<QString> sendersShown(const GroupIMViewController& shown) {
    QSet<QString> senders;
    for (const IMMessageUIModelPtr& row : shown.rows)
      if (row->tag) senders.insert(row->tag->sender);
    return senders;
  }

  HeldNames held;
};

TEST_F(GroupSenderNamesTest, ManySendersOpenWithoutAGuiThreadReadAndTheirRowsAreNamedWhenTheNamesCome) {
  addManySenders();
  ChatSenderNames::setLookupForTesting(held.lookup());
  const GroupInfoPtr info = group();
  testsupport::GuiThreadDatabaseCalls calls;
  view = openView(info);
  ASSERT_FALSE(view->rows.isEmpty());
  const QSet<QString> senders = sendersShown(*view);
  ASSERT_GT(senders.size(), 10) << "more senders than the retained names cache holds";

  // The page is on screen while the names are looked up: each row shows its account name.
  ASSERT_TRUE(view->senderNamesPending());
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() >= 1; }));
  for (const QString& sender : senders)
    for (const QString& name : namesOf(*view, sender)) EXPECT_EQ(name, sender);
  EXPECT_EQ(forwardLine(*view), QStringLiteral(" carol"));

  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->senderNamesPending(); }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(held.offGuiThread());
  EXPECT_EQ(calls.count(), 0) << "no database read on the GUI thread";
  // Each account was looked up once, however many rows and bindings asked.
  EXPECT_EQ(QSet<QString>(held.asked.cbegin(), held.asked.cend()).size(), held.asked.size());
  for (const QString& sender : senders) {
    const QString expected = contactName(sender.mid(6).toInt());
    for (const QString& name : namesOf(*view, sender)) EXPECT_EQ(name, expected) << sender.toStdString();
  }
  EXPECT_EQ(forwardLine(*view), QStringLiteral(" Carol C"));
  // The cells on screen are bound again with the names.
  const int lastRow = static_cast<int>(view->rows.size()) - 1;
  const QString lastSender = view->rows.back()->tag->sender;
  EXPECT_TRUE(testsupport::spinUntil([&] {
    IMTableCellView* cell = view->tableView()->viewAtRow(lastRow, false);
    return cell && cell->nameLabel && cell->nameLabel->text == contactName(lastSender.mid(6).toInt());
  }));
}

TEST_F(GroupSenderNamesTest, ViewsAskingMeanwhileShareOneLookupAndAViewGoneBeforeTheAnswerIsLeftAlone) {
  addManySenders();
  ChatSenderNames::setLookupForTesting(held.lookup());
  auto first = openView(group());
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() >= 1; }));
  view = openView(group());
  ASSERT_TRUE(view->senderNamesPending());
  // The first view goes while its look-up is held.
  first.reset();

  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->senderNamesPending(); }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(QSet<QString>(held.asked.cbegin(), held.asked.cend()).size(), held.asked.size())
      << "the second view joined the look-ups under way";
  const QString sender = view->rows.front()->tag->sender;
  EXPECT_EQ(namesOf(*view, sender).value(0), contactName(sender.mid(6).toInt()));
  EXPECT_EQ(forwardLine(*view), QStringLiteral(" Carol C"));
}

TEST_F(GroupSenderNamesTest, AContactsNewNameReachesItsRowsOffTheGuiThread) {
  addManySenders();
  view = openView(group());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->senderNamesPending(); }));
  ASSERT_TRUE(testsupport::drain());
  const QString sender = view->rows.back()->tag->sender;
  ASSERT_EQ(namesOf(*view, sender).value(0), contactName(sender.mid(6).toInt()));
  const QString other = view->rows.front()->tag->sender;
  ASSERT_NE(other, sender);

  struct Case {
    const char* name;
    QString account;
    QString newName;
    QString line;  // the forwarded-from line after it
  };
  const Case cases[] = {
      {"a sender", sender, QStringLiteral("Renamed sender"), QStringLiteral(" Carol C")},
      {"a forwarded-from origin", QStringLiteral("carol"), QStringLiteral("Caroline"), QStringLiteral(" Caroline")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Contact SET display_name = ? WHERE account_name = ?"),
                                   {c.newName, c.account}));
      database::ResultSet found =
          db.executeQuery(QStringLiteral("SELECT id FROM Contact WHERE account_name = ?"), {c.account});
      if (found.next()) id = found.longLongIntForColumn(QStringLiteral("id"));
    });
    ASSERT_NE(id, 0);
    testsupport::GuiThreadDatabaseCalls calls;
    platform::NotificationCenter::defaultCenter().post(foundation::kContactDataUpdateNotification, QVariant(),
                                                       {{QStringLiteral("updateID"), id}});
    ASSERT_TRUE(testsupport::spinUntil([&] { return forwardLine(*view) == c.line; }));
    ASSERT_TRUE(testsupport::spinUntil([&] {
      return namesOf(*view, sender).value(0) == (c.account == sender ? c.newName : QStringLiteral("Renamed sender"));
    }));
    ASSERT_TRUE(testsupport::drain());
    EXPECT_EQ(calls.count(), 0);
    // Another sender keeps its name.
    EXPECT_EQ(namesOf(*view, other).value(0), contactName(other.mid(6).toInt()));
  }
}

}  // namespace
}  // namespace grouptest
