// What a group's rows need of stored contacts while the view builds them is read off the GUI
// thread: the senders' bubble colours (the rows are coloured when they come) and the contacts a
// page's cards name (read with the page).
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <mutex>

#include "GroupViewTestSupport.h"
#include "HeldPoolRead.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/BaseMessageViewControllerSpecialItems.h"
#include "ui/chat/ChatRowBuilder.h"
#include "ui/chat/ChatSenderNames.h"
#include "ui/foundation/StyleUtil.h"

namespace grouptest {
namespace {

// Holds the chat views' look-up of a sender (name and colour) on its thread until released,
// noting whom it was asked for and where.
struct HeldColours : testsupport::HeldPoolRead {
  QStringList asked;

  ChatSenderNames::Lookup lookup() {
    return [this](const QString& account) {
      enter([&] { asked += account; });
      return ChatSenderNames::lookup(account);
    };
  }
};

QString senderName(int n) {
  return QStringLiteral("sender%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The colour each sender's contact row holds: 1..5, friends and strangers alike; sender19 has a
// row with the default look and sender18 none at all.
qint64 storedColour(int n) {
  return n >= 18 ? 0 : n % 5 + 1;
}

// Every read of a card's contact: which contact, and whether each ran off the GUI thread.
class CardReads {
 public:
  void watch() {
    chatrowbuild::setCardReadHookForTesting([this](const QString& name) {
      std::lock_guard lock(mutex_);
      names_.append(name);
      offGuiThread_ = offGuiThread_ && QThread::currentThread() != qApp->thread();
    });
  }
  QStringList names() {
    std::lock_guard lock(mutex_);
    return names_;
  }
  bool offGuiThread() {
    std::lock_guard lock(mutex_);
    return offGuiThread_;
  }

 private:
  std::mutex mutex_;
  QStringList names_;
  bool offGuiThread_ = true;
};

// A post card's item, standing in for the bubble.
class PostCardStandIn : public IMMessageItem {
 public:
  MessageItemView* mediaView() override { return nullptr; }
  QSizeF mediaViewDisplaySize() override { return {10, 10}; }
};

QColor maskOf(const IMMessageUIModelPtr& row) {
  return row->item ? row->item->maskColor : row->maskColor;
}

class GroupRowReadsTest : public GroupViewTest {
 protected:
  void TearDown() override {
    held.release();
    if (view) testsupport::spinUntil([&] { return !view->senderNamesPending(); });
    testsupport::drain();
    ChatSenderNames::setLookupForTesting({});
    chatrowbuild::setCardReadHookForTesting({});
    GroupViewTest::TearDown();
  }

  qint64 addContact(const QString& name, const QString& display, bool isFriend, qint64 colour) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, friend, "
                                                  "text_bubble_color) VALUES (?, ?, ?, ?)"),
                                   {name, display, isFriend ? 1 : 0, colour}));
      id = db.lastInsertRowId();
    });
    return id;
  }

  GroupChatPtr addCard(const QString& sender, int n, const QString& cardName) {
    GroupChatPtr card = messagerows::group<GroupChat>(static_cast<int>(kGroupId))
                            .sender(sender)
                            .kind(MessageProtocol::kTypeContactCard)
                            .text(QStringLiteral(R"({"user_name":"%1"})").arg(cardName))
                            .status(2)
                            .readCount(1)
                            .time(kFirstTime + 60.0 * n)
                            .serverTime(kFirstTime + 60.0 * n)
                            .globalId(1000 + n)
                            .build();
    EXPECT_TRUE(card->create());
    return card;
  }

  HeldColours held;
  CardReads cardReads;
};

TEST_F(GroupRowReadsTest, SendersColoursAreReadOffTheGuiThreadAndColourTheRowsWhenTheyCome) {
  addGroup();
  for (int n = 0; n < 20; ++n)
    if (n != 18) addContact(senderName(n), senderName(n).toUpper(), n % 2 == 0, storedColour(n));
  QList<GroupChatPtr> records;
  for (int n = 0; n < 50; ++n) records.append(addMessage(senderName(n % 20), n));
  ChatSenderNames::setLookupForTesting(held.lookup());
  makeView(QSize(640, 480));
  // Shown with its page while the senders are looked up (names and colours come together).
  view->show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->configedForTesting() && !view->pageReadPending(); }));
  ASSERT_FALSE(view->rows.isEmpty());

  // The page is on screen while the colours are read: every bubble has the default look, and the
  // page's senders were asked together, each once.
  for (const IMMessageUIModelPtr& row : view->rows)
    EXPECT_FALSE(maskOf(row).isValid()) << row->senderDisplayName.toStdString();
  ASSERT_TRUE(view->senderNamesPending());
  // The read has reached the pool thread (it is asked before it starts there).
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() == 1; }));
  // All fifty rows built meanwhile (outside the table) ask nothing more, nor read on the GUI thread.
  const auto buildAll = [&] {
    QList<IMMessageUIModelPtr> built;
    for (const GroupChatPtr& record : records) built.append(view->rowBuilder().createUIModelByChat(record));
    return built;
  };
  const QList<IMMessageUIModelPtr> all = buildAll();
  ASSERT_EQ(all.size(), 50);
  for (const IMMessageUIModelPtr& row : all) EXPECT_FALSE(maskOf(row).isValid());
  EXPECT_EQ(held.readCount(), 1);

  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->senderNamesPending(); }));
  testsupport::drain();
  EXPECT_TRUE(held.offGuiThread());
  EXPECT_EQ(held.readCount(), 20);
  EXPECT_EQ(QSet<QString>(held.asked.cbegin(), held.asked.cend()).size(), held.asked.size());
  // Each row now has its sender's stored colour (none for a row with the default look or none).
  const auto expectStoredColours = [&](const QList<IMMessageUIModelPtr>& rows) {
    for (const IMMessageUIModelPtr& row : rows) {
      const auto* record = dynamic_cast<const GroupChat*>(row->tag.get());
      if (!record) continue;  // a tip row
      const int n = record->sender.mid(6).toInt();
      EXPECT_EQ(maskOf(row), StyleUtil::getBubbleColorByNumber(storedColour(n))) << record->sender.toStdString();
    }
  };
  expectStoredColours(view->rows);
  // Rows built once the colours are in take them at once; only the sender without a contact row,
  // whose colour is not kept, is looked up again.
  const qsizetype before = held.asked.size();
  expectStoredColours(buildAll());
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(held.asked.mid(before), QStringList{senderName(18)});
}

TEST_F(GroupRowReadsTest, ThePagesCardsAreReadWithThePageOffTheGuiThread) {
  addGroup();
  addContact(QStringLiteral("dave"), QStringLiteral("Dave D"), false, 0);
  addMessage(QStringLiteral("alice"), 0);
  const GroupChatPtr stored = addCard(QStringLiteral("alice"), 1, QStringLiteral("dave"));
  const GroupChatPtr unknown = addCard(QStringLiteral("bob"), 2, QStringLiteral("erin"));
  addMessage(QStringLiteral("bob"), 3);
  cardReads.watch();
  makeView(QSize(640, 480));
  showView();

  EXPECT_TRUE(cardReads.offGuiThread());
  QStringList reads = cardReads.names();
  std::sort(reads.begin(), reads.end());
  EXPECT_EQ(reads, QStringList({QStringLiteral("dave"), QStringLiteral("erin")}));
  // As before: the stored contact's card is a row, a card of a contact not stored makes none.
  EXPECT_EQ(rowIds(), (std::vector<qint64>{1000, 1001, 1003}));
  std::shared_ptr<Contact>* kept = view->contactCache().object(QStringLiteral("dave"));
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(*kept, nullptr);
  EXPECT_EQ((*kept)->displayName, QStringLiteral("Dave D"));
  EXPECT_EQ(view->rowBuilder().createContactInfoUIModel(unknown), nullptr);
  EXPECT_NE(view->rowBuilder().createContactInfoUIModel(stored), nullptr);
  EXPECT_EQ(cardReads.names().size(), 2);
}

// A post card names its author: read with the page like a contact card's contact; an author not
// stored is named as the notice names them, so the card still shows.
TEST_F(GroupRowReadsTest, ThePagesPostAuthorsAreReadWithThePageAndOneNotStoredIsNamedByTheNotice) {
  QHash<QString, std::shared_ptr<Contact>> authors;
  chatspecial::Services services;
  services.postShareItem = [&](const chatspecial::PostShareItemValues& values) {
    authors.insert(values.postMessageInfo.value(QStringLiteral("creator_name")).toString(), values.contact);
    return std::make_shared<PostCardStandIn>();
  };
  BaseMessageViewController::setSpecialRowServices(services);
  addGroup();
  addContact(QStringLiteral("dave"), QStringLiteral("Dave D"), false, 0);
  addMessage(QStringLiteral("alice"), 0);
  const auto addPost = [&](const QString& sender, int n, int kind, const QString& author, const QString& shown) {
    QJsonObject notice{{"note_id", 40 + n}, {"creator_name", author}, {"msg", "hello"}};
    if (!shown.isEmpty()) notice.insert(QStringLiteral("creator_display_name"), shown);
    addRecord(sender, n, kind, notice);
  };
  addPost(QStringLiteral("alice"), 1, 700, QStringLiteral("dave"), QString());
  addPost(QStringLiteral("bob"), 2, 701, QStringLiteral("erin"), QStringLiteral("Erin E"));
  cardReads.watch();
  makeView(QSize(640, 480));
  showView();
  BaseMessageViewController::setSpecialRowServices({});

  EXPECT_TRUE(cardReads.offGuiThread());
  QStringList reads = cardReads.names();
  std::sort(reads.begin(), reads.end());
  EXPECT_EQ(reads, QStringList({QStringLiteral("dave"), QStringLiteral("erin")}));
  EXPECT_EQ(rowIds(), (std::vector<qint64>{1000, 1001, 1002}));
  ASSERT_TRUE(authors.value(QStringLiteral("dave")));
  EXPECT_EQ(authors.value(QStringLiteral("dave"))->displayName, QStringLiteral("Dave D"));
  ASSERT_TRUE(authors.value(QStringLiteral("erin")));
  EXPECT_EQ(authors.value(QStringLiteral("erin"))->accountName, QStringLiteral("erin"));
  EXPECT_EQ(authors.value(QStringLiteral("erin"))->displayName, QStringLiteral("Erin E"));
}

TEST_F(GroupRowReadsTest, ALiveCardsContactIsReadOffTheGuiThreadAndItsRowComesWithIt) {
  addGroup();
  addContact(QStringLiteral("dave"), QStringLiteral("Dave D"), false, 0);
  addMessage(QStringLiteral("alice"), 0);
  makeView(QSize(640, 480));
  showView();
  cardReads.watch();

  // Two cards arrive after the page: one of a stored contact, one of a contact not stored.
  const GroupChatPtr stored = addCard(QStringLiteral("alice"), 1, QStringLiteral("dave"));
  const GroupChatPtr unknown = addCard(QStringLiteral("bob"), 2, QStringLiteral("erin"));
  QVariantList chats{QVariant::fromValue(std::shared_ptr<MessageProtocol>(stored)),
                     QVariant::fromValue(std::shared_ptr<MessageProtocol>(unknown))};
  platform::NotificationCenter::defaultCenter().post(
      foundation::kMessageIncomingMultiNotification, QVariant(),
      {{QStringLiteral("room"), QVariant::fromValue(group())}, {QStringLiteral("chats"), chats}});
  ASSERT_TRUE(testsupport::drain());

  // As with a page: the stored contact's card is a row, the other makes none; both were read once,
  // on the pool.
  EXPECT_EQ(rowIds(), (std::vector<qint64>{1000, 1001}));
  EXPECT_EQ(cardReads.names().size(), 2);
  EXPECT_TRUE(cardReads.offGuiThread());
  std::shared_ptr<Contact>* kept = view->contactCache().object(QStringLiteral("dave"));
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(*kept, nullptr);
  EXPECT_EQ((*kept)->displayName, QStringLiteral("Dave D"));
  EXPECT_EQ(view->rows.back()->msgType, MessageProtocol::kTypeContactCard);
  EXPECT_NE(view->rowBuilder().createContactInfoUIModel(stored), nullptr);
  EXPECT_EQ(view->rowBuilder().createContactInfoUIModel(unknown), nullptr);
  EXPECT_EQ(cardReads.names().size(), 2) << "a contact not stored is kept as none, not read again";
}

TEST_F(GroupRowReadsTest, AMembersNewColourRecoloursOnlyTheirRowsWhileTheViewIsOpen) {
  addGroup();
  const qint64 alice = addContact(QStringLiteral("alice"), QStringLiteral("Alice"), true, 1);
  addContact(QStringLiteral("bob"), QStringLiteral("Bob"), true, 2);
  QList<GroupChatPtr> records;
  for (int n = 0; n < 4; ++n) records.append(addMessage(n % 2 ? QStringLiteral("bob") : QStringLiteral("alice"), n));
  held.release();
  ChatSenderNames::setLookupForTesting(held.lookup());
  makeView(QSize(640, 480));
  showView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->senderNamesPending(); }));
  const auto coloursOf = [&](const QString& sender) {
    QList<QColor> colours;
    for (const IMMessageUIModelPtr& row : view->rows)
      if (const auto* record = dynamic_cast<const GroupChat*>(row->tag.get()); record && record->sender == sender)
        colours << maskOf(row);
    return colours;
  };
  const QColor blue = StyleUtil::getBubbleColorByNumber(1);
  const QColor bobs = StyleUtil::getBubbleColorByNumber(2);
  ASSERT_EQ(coloursOf(QStringLiteral("alice")), QList<QColor>({blue, blue}));

  struct Case {
    const char* name;
    qint64 stored;
    QColor shown;
  };
  const Case cases[] = {
      {"another colour", 4, StyleUtil::getBubbleColorByNumber(4)},
      {"back to the default look", 0, QColor()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(
          db.executeUpdate(QStringLiteral("UPDATE Contact SET text_bubble_color = ? WHERE id = ?"), {c.stored, alice}));
    });
    platform::NotificationCenter::defaultCenter().post(foundation::kContactDataUpdateNotification, QVariant(),
                                                       {{QStringLiteral("updateID"), alice}});
    ASSERT_TRUE(testsupport::drain());
    EXPECT_EQ(coloursOf(QStringLiteral("alice")), QList<QColor>({c.shown, c.shown}));
    EXPECT_EQ(coloursOf(QStringLiteral("bob")), QList<QColor>({bobs, bobs}));
    // A row built now takes the new colour without another read.
    const int reads = held.readCount();
    EXPECT_EQ(maskOf(view->rowBuilder().createUIModelByChat(records[0])), c.shown);
    ASSERT_TRUE(testsupport::drain());
    EXPECT_EQ(held.readCount(), reads);
  }
}

}  // namespace
}  // namespace grouptest
