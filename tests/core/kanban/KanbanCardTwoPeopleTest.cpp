// Two people on one card, each in a process of their own (own keychain, preferences, database,
// engine and web socket) on the emulator: alice (this process) creates a card with a description,
// checklist, label, assignee, due date and two attachments in the kanban of her one-to-one room
// with bob; bob (a child) reads it decrypted, ticks an item, comments, copies the card to another
// list and archives the original. Alice's models play her card and archive windows: they follow
// the kanban events her socket receives, and her state is waited for after each of bob's steps.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QUrl>
#include <QVariantMap>

#include "ApiTestSupport.h"
#include "ConversationTestSupport.h"
#include "NetworkDrain.h"
#include "PeerProcessTestSupport.h"
#include "TestSupport.h"
#include "core/api/calls/BoardCalls.h"
#include "core/foundation/NotificationNames.h"
#include "core/kanban/BoardActivityLog.h"
#include "core/kanban/BoardCardArchiveModel.h"
#include "core/kanban/BoardCardModel.h"
#include "core/kanban/CardCopyModel.h"
#include "core/kanban/KanbanData.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"

namespace {

using conversationtest::Identity;

const char kShareVariable[] = "DNMR_KANBAN_CARD_SHARE";
const QString kDescription = QStringLiteral("Ship the **beta** to the testers — ベータ版");
const QString kComment = QStringLiteral("Looks good, the notes are in");
const QString kLabel = QStringLiteral("Release");
const QStringList kChecklist = {QStringLiteral("Draft the notes"), QStringLiteral("Tag the build")};
constexpr qint64 kAliceId = 731;
constexpr qint64 kBobId = 732;

QString roomId() {
  return QStringLiteral("%1-%2").arg(kAliceId).arg(kBobId);
}

// The other person as this process's database knows them: a contact with a one-to-one room.
void knowPeer(const QString& name, qint64 userId) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = name;
  contact->displayName = name;
  contact->setSearchKey(name);
  contact->userId = userId;
  contact->isFriend = true;
  ASSERT_TRUE(contact->create());
  auto room = std::make_shared<ChatRoom>();
  room->contactId = Contact::readByAccountName(name)->contactId();
  room->type = ChatRoom::kTypePerson;
  ASSERT_TRUE(room->create());
}

// A number of an event's payload: a number, or a text holding one.
std::optional<qint64> eventNumber(const QVariantMap& payload, const char* key) {
  const QVariant value = payload.value(QLatin1String(key));
  if (value.typeId() == QMetaType::QString) return value.toString().toLongLong();
  bool ok = false;
  const qint64 n = value.toLongLong(&ok);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The kanban events this process's socket delivered, in order (their payloads).
class EventLog {
 public:
  EventLog() {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kKanbanWebSocketNotification, QVariant(), nullptr,
        [this](const platform::Notification& n) { payloads << n.object.toMap().value("payload").toMap(); });
  }
  ~EventLog() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  QList<QVariantMap> payloads;

 private:
  platform::NotificationCenter::ObserverToken token_ = 0;
};

// The card window's part: a card model that, once its card is shown, reloads the detail and the
// first activity page on each kanban event naming that card (or, for events about several cards,
// its list).
class CardWindow {
 public:
  CardWindow() {
    model.updateCardDetail = [this](const CardDataPtr& card, bool) { details << card; };
    model.updateLog = [this](const QList<BoardActivityLogPtr>&) { ++logs; };
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kKanbanWebSocketNotification, QVariant(), nullptr,
        [this](const platform::Notification& n) { receivedWebsocket(n.object); });
  }
  ~CardWindow() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }

  bool loadKanban() {
    model.getKanbanInfoWithRoomId(roomId());
    return testsupport::spinUntil([&] { return model.kanban != nullptr; }, 15000);
  }
  // Loads the card and its first activity page, as the window does when it opens or reloads.
  void reloadCard(qint64 cardId) {
    model.getCardDetailWithKanbanId(model.kanban->kanbanId, cardId, model.kanban->roomId, false);
    model.getBaseLog();
  }
  // Opens the card (a first page asked before any card is held is the model's to ask again); its
  // detail and activity list have arrived.
  CardDataPtr open(qint64 cardId) {
    const qsizetype before = details.size();
    const int logsBefore = logs;
    reloadCard(cardId);
    if (!testsupport::spinUntil(
            [&] { return details.size() > before && model.card && logs > logsBefore && !model.loadingActivityData; },
            15000))
      return nullptr;
    return model.card;
  }
  // Waits until the card shown, with its activity list settled, satisfies `test`.
  bool waitFor(const std::function<bool(CardData&)>& test, int timeoutMs = 30000) {
    return testsupport::spinUntil([&] { return model.card && !model.loadingActivityData && test(*model.card); },
                                  timeoutMs);
  }
  QString logText() const {
    QStringList out;
    for (const BoardActivityLogPtr& entry : model.dataSource)
      out << QStringLiteral("%1:%2").arg(entry->actionType.value_or(-1)).arg(entry->actionValue);
    return out.join(QStringLiteral(", "));
  }
  bool logBy(qint64 actionType, const QString& userName) const {
    for (const BoardActivityLogPtr& entry : model.dataSource)
      if (entry && entry->actionType == actionType && entry->userName == userName) return true;
    return false;
  }

  BoardCardModel model;
  QList<CardDataPtr> details;
  int logs = 0;
  int reloads = 0;

 private:
  void receivedWebsocket(const QVariant& object) {
    const QVariantMap payload = object.toMap().value("payload").toMap();
    if (!model.card || !model.card->cardId || !model.kanban) return;
    if (eventNumber(payload, "timestamp").value_or(0) <= 0) return;
    static const QList<qint64> kCardEvents = {400, 404, 405, 409, 412, 413, 417, 421, 424, 427};
    const qint64 type = eventNumber(payload, "remoteControlType").value_or(-1);
    const bool several = payload.value("cardId").typeId() == QMetaType::QVariantList;
    const std::optional<qint64> cardId = several ? std::optional<qint64>(0) : eventNumber(payload, "cardId");
    const std::optional<qint64> boardId = eventNumber(payload, "boardId");
    bool reload = false;
    if (kCardEvents.contains(type))
      reload = (cardId && *cardId == *model.card->cardId) ||
               (cardId.value_or(0) == 0 && boardId && boardId == model.card->boardId);
    else if (type == 408 || type == 410)
      reload = boardId && boardId == model.card->boardId;
    else if (type == 414)
      reload = eventNumber(payload, "kanbanId") == model.kanban->kanbanId;
    if (!reload) return;
    ++reloads;
    reloadCard(*model.card->cardId);
  }

  platform::NotificationCenter::ObserverToken token_ = 0;
};

// The archive window's part: the archive model reloads its first page on each event of its
// kanban; an event that arrives while a page is loading asks again when it has arrived.
class ArchiveWindow {
 public:
  explicit ArchiveWindow(const KanbanDataPtr& kanban) : model(BoardCardArchiveModel::create()) {
    model->setKanban(kanban);
    model->setArchiveCardReceive([this](const BoardCardArchiveModel::CardList&) {
      ++pages;
      if (again) {
        again = false;
        reload();
      }
    });
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kKanbanWebSocketNotification, QVariant(), nullptr, [this](const platform::Notification& n) {
          const QVariantMap payload = n.object.toMap().value("payload").toMap();
          if (eventNumber(payload, "timestamp").value_or(0) > 0 &&
              eventNumber(payload, "kanbanId") == model->kanban()->kanbanId)
            reload();
        });
  }
  ~ArchiveWindow() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  void reload() {
    if (model->loadingActivityData()) {
      again = true;
      return;
    }
    model->clearAllArchiveCards();
    model->getBaseArchiveCards();
  }
  bool lists(qint64 cardId) const {
    if (!model->arrCards() || model->loadingActivityData() || again) return false;
    for (const CardDataPtr& card : *model->arrCards())
      if (card->cardId == cardId) return true;
    return false;
  }

  BoardCardArchiveModel::Ptr model;
  int pages = 0;
  bool again = false;

 private:
  platform::NotificationCenter::ObserverToken token_ = 0;
};

bool hasTag(const CardData& card, const QString& title) {
  for (const BoardTagPtr& tag : card.tags)
    if (tag && tag->title == title) return true;
  return false;
}
QStringList fileNames(const CardData& card) {
  QStringList names;
  for (const CardFileDataPtr& file : card.cardFiles) names << file->fileName;
  return names;
}
QList<bool> ticks(const CardData& card) {
  QList<bool> out;
  for (const CardTodoPtr& item : card.checkList) out << item->checked;
  return out;
}

class KanbanCardTwoPeople : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    alice = Identity::make(QStringLiteral("alice"), kAliceId, 1);
    bob = Identity::make(QStringLiteral("bob"), kBobId, 1);
    QJsonObject people;
    for (const Identity* person : {&alice, &bob}) {
      conversationtest::seedOnService(*emulator, *person);
      people.insert(person->name, person->toJson());
    }
    share = peertest::Share::write(emulator->deploymentFile(), people, &sharePath);
    ASSERT_FALSE(sharePath.isEmpty());
    peertest::removeDatabaseOf(QStringLiteral("alice"));
    ASSERT_TRUE(conversationtest::bringUp(alice, share.keychainOf(QStringLiteral("alice"))));
    knowPeer(QStringLiteral("bob"), kBobId);
  }
  void TearDown() override {
    children.collect(HasFailure());
    EXPECT_TRUE(testsupport::drainWithNetwork());
    conversationtest::bringDown();
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    apitest::EmulatorTest::TearDown();
    platform::Keychain::resetForTesting();
  }
  QJsonObject serviceCard(qint64 id) const {
    for (const QJsonValue& c : emulator->control(QStringLiteral("board.state")).toObject().value("cards").toArray())
      if (c.toObject().value("cardId").toInteger() == id) return c.toObject();
    return {};
  }

  Identity alice, bob;
  peertest::Share share;
  QString sharePath;
  peertest::Children children;
};

}  // namespace

TEST_F(KanbanCardTwoPeople, BobReadsTicksCommentsCopiesAndArchivesAndAliceSeesEachChange) {
  const QJsonObject seeded =
      emulator
          ->control(QStringLiteral("board.seed"), QJsonObject{{"owner", "alice"},
                                                              {"roomId", roomId()},
                                                              {"title", "Launch"},
                                                              {"boards", QJsonArray{"To do", "Shipped"}}})
          .toObject();
  const QJsonArray boards = seeded.value("boardIds").toArray();
  ASSERT_EQ(boards.size(), 2);
  const qint64 todo = boards.at(0).toInteger();
  const qint64 shipped = boards.at(1).toInteger();
  QProcess* bobProcess = children.start(kShareVariable, sharePath, QStringLiteral("KanbanCardPeer.Bob"));

  EventLog events;
  CardWindow window;
  ASSERT_TRUE(window.loadKanban());
  const KanbanDataPtr kanban = window.model.kanban;
  ASSERT_EQ(kanban->kanbanId, seeded.value("kanbanId").toInteger());

  // The label through the service, the assignee from the room's members, two attachments.
  const apitest::CallResult tagReply = run([&](api::DataCompletion done) {
    LoginManager& login = LoginManager::instance();
    api::BoardCalls::instance().board_createKanbanTagWithUserID(QVariant(login.user_id()), login.loginAccountName(),
                                                                login.token(), kanban->kanbanId, kLabel, 4,
                                                                std::move(done));
  });
  const qint64 tagId = tagReply.data.object().value("data").toObject().value("tagId").toInteger();
  ASSERT_GT(tagId, 0) << QJsonDocument(tagReply.data.object()).toJson().toStdString();
  ContactPtr assignee;
  for (const ContactPtr& member : window.model.getMemberArrayByRoomID(roomId()))
    if (member->accountName == QStringLiteral("bob")) assignee = member;
  ASSERT_TRUE(assignee) << "bob is a member of the room";
  const QString notes = testsupport::writeFreshFile("kanban-card", "notes.txt", "what changed in the beta\n");
  auto file = std::make_shared<posts::PostCreateAttachItem>();
  file->setUrl(QUrl::fromLocalFile(notes));
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  auto picture = std::make_shared<posts::PostCreateAttachItem>();
  picture->image = image;
  const qint64 due = (QDateTime::currentMSecsSinceEpoch() / 1000 + 3 * 86400) * 1000;

  bool created = false;
  window.model.createCardToServer(QStringLiteral("Beta release"), std::nullopt, kDescription, due, todo,
                                  QList<ContactPtr>{assignee}, {file, picture}, {tagId}, QStringLiteral("0"),
                                  kChecklist, QVariant(), [&](bool ok) { created = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return created; }, 20000));
  const QJsonArray cards = emulator->control(QStringLiteral("board.state")).toObject().value("cards").toArray();
  ASSERT_EQ(cards.size(), 1);
  const qint64 cardId = cards.at(0).toObject().value("cardId").toInteger();
  // The service holds the description sealed, and both files are in storage.
  const QJsonObject held = serviceCard(cardId);
  EXPECT_TRUE(held.value("payload").toString().contains(QStringLiteral("hash_content_key")));
  EXPECT_FALSE(held.value("payload").toString().contains(QStringLiteral("beta")));
  QStringList stored;
  for (const QJsonValue& entry : emulator->control(QStringLiteral("storage.log")).toArray())
    if (entry.toObject().value("status").toInt() == 204) stored << entry.toObject().value("key").toString();
  ASSERT_EQ(held.value("files").toArray().size(), 2);
  for (const QJsonValue& f : held.value("files").toArray())
    EXPECT_TRUE(stored.contains(f.toObject().value("objectId").toString()))
        << f.toObject().value("objectId").toString().toStdString();

  // Alice opens her card window on it.
  const CardDataPtr shown = window.open(cardId);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->displayPayload(), kDescription);
  EXPECT_EQ(ticks(*shown), QList<bool>({false, false}));
  const int reloadsBefore = window.reloads;
  share.mark(
      QStringLiteral("card"),
      QJsonDocument(
          QJsonObject{{"kanbanId", kanban->kanbanId.value()}, {"cardId", cardId}, {"shipped", shipped}, {"due", due}})
          .toJson());

  // Bob ticks the first item: alice's window reloads the card with it ticked.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("ticked")));
  EXPECT_TRUE(window.waitFor([](CardData& c) { return ticks(c) == QList<bool>({true, false}); }));
  EXPECT_GT(window.reloads, reloadsBefore) << "the change came with a kanban event";
  const int logsBefore = window.logs;
  share.mark(QStringLiteral("seen-ticked"));

  // His comment: in her detail's comments; her activity list is asked again, and comments stay
  // out of it (the window shows them apart).
  ASSERT_TRUE(share.waitForMark(QStringLiteral("commented")));
  EXPECT_TRUE(window.waitFor([&](CardData& c) {
    if (window.logs == logsBefore) return false;
    for (const CardReplyPtr& reply : c.replys)
      if (reply->payload == kComment && reply->creatorName == QStringLiteral("bob")) return true;
    return false;
  })) << "comments "
      << window.model.card->replys.size() << ", activity " << window.logText().toStdString();
  EXPECT_TRUE(window.logBy(2, QStringLiteral("alice"))) << window.logText().toStdString();
  EXPECT_FALSE(window.logBy(19, QStringLiteral("bob"))) << window.logText().toStdString();
  share.mark(QStringLiteral("seen-commented"));

  // The copy in the other list: the event names it, and alice's model reads its description.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("copied")));
  std::optional<qint64> copyId;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        for (const QVariantMap& p : events.payloads)
          if (eventNumber(p, "remoteControlType") == 404 && eventNumber(p, "targetBoardId") == shipped)
            copyId = eventNumber(p, "cardId");
        return copyId.has_value();
      },
      30000));
  CardWindow copyWindow;
  ASSERT_TRUE(copyWindow.loadKanban());
  const CardDataPtr copy = copyWindow.open(*copyId);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->boardId, shipped);
  EXPECT_EQ(serviceCard(*copyId).value("boardId").toInteger(), shipped);
  EXPECT_EQ(copy->displayPayload(), kDescription);
  EXPECT_EQ(ticks(*copy), QList<bool>({true, false}));
  EXPECT_EQ(fileNames(*copy), fileNames(*window.model.card));
  EXPECT_EQ(copy->expire, due);
  EXPECT_EQ(copy->isArchive.value_or(0), 0);
  EXPECT_TRUE(copyWindow.logBy(21, QStringLiteral("bob"))) << copyWindow.logText().toStdString();
  share.mark(QStringLiteral("seen-copied"));

  // The archive: alice's archive window lists the original, and her card reads archived.
  ArchiveWindow archive(kanban);
  archive.reload();
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return archive.pages > 0 && !archive.model->loadingActivityData(); }, 15000));
  EXPECT_FALSE(archive.lists(cardId));
  share.mark(QStringLiteral("archive-open"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("archived")));
  EXPECT_TRUE(testsupport::spinUntil([&] { return archive.lists(cardId); }, 30000));
  EXPECT_FALSE(archive.lists(*copyId));
  const CardDataPtr reopened = window.open(cardId);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->isArchive, 1);
  EXPECT_TRUE(window.logBy(8, QStringLiteral("bob"))) << window.logText().toStdString();
  peertest::expectPassed(peertest::finishPeer(*bobProcess));
}

TEST(KanbanCardPeer, Bob) {
  const peertest::Share share = peertest::Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the two-people card test";
  ASSERT_TRUE(peertest::childBringUp(share, QStringLiteral("bob")));
  knowPeer(QStringLiteral("alice"), kAliceId);
  ASSERT_TRUE(share.waitForMark(QStringLiteral("card")));
  const QJsonObject ids = share.readMark(QStringLiteral("card"));
  const qint64 cardId = ids.value("cardId").toInteger();

  // Bob opens the card: everything alice gave it, the description decrypted.
  CardWindow window;
  ASSERT_TRUE(window.loadKanban());
  EXPECT_EQ(window.model.kanban->kanbanId, ids.value("kanbanId").toInteger());
  const CardDataPtr card = window.open(cardId);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->displayPayload(), kDescription);
  EXPECT_EQ(card->creatorName, QStringLiteral("alice"));
  EXPECT_EQ(card->expire, ids.value("due").toInteger());
  EXPECT_TRUE(hasTag(*card, kLabel));
  const QStringList names = fileNames(*card);
  ASSERT_EQ(names.size(), 2);
  EXPECT_EQ(names.at(0), QStringLiteral("notes.txt"));
  EXPECT_TRUE(names.at(1).endsWith(QStringLiteral(".jpg"))) << names.at(1).toStdString();
  ASSERT_EQ(card->delegateContacts.size(), 1);
  EXPECT_EQ(card->delegateContacts.at(0)->accountName, QStringLiteral("bob"));
  ASSERT_EQ(card->checkList.size(), 2);
  EXPECT_EQ(card->checkList.at(0)->title, kChecklist.at(0));

  // He ticks the first item.
  bool ticked = false;
  window.model.editTodoWithItemID(card->checkList.at(0)->itemId, QString(), 1, std::nullopt,
                                  [&](bool ok) { ticked = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return ticked; }, 15000));
  share.mark(QStringLiteral("ticked"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("seen-ticked")));

  // He comments.
  std::optional<bool> replied;
  window.model.doReplyCardWithPayload(kComment, [&](bool ok, const QString&) { replied = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return replied.has_value(); }, 15000));
  ASSERT_TRUE(*replied);
  share.mark(QStringLiteral("commented"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("seen-commented")));

  // He copies the card, as his window now shows it, into the other list with all its parts.
  ASSERT_TRUE(window.waitFor([](CardData& c) { return ticks(c) == QList<bool>({true, false}); }));
  LoginManager& login = LoginManager::instance();
  const CardCopyModel::Ptr copier = CardCopyModel::create();
  copier->setUserName(login.loginAccountName());
  copier->setToken(login.token());
  copier->setUser_id(login.user_id());
  QStringList copyErrors;
  copier->setErrorAlert([&](const QString& text) { copyErrors << text; });
  std::optional<bool> copied;
  copier->doCopyCard(window.model.card, window.model.kanban->kanbanId, window.model.kanban,
                     ids.value("shipped").toInteger(), true, true, true, false, true, true,
                     [&](bool ok) { copied = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return copied.has_value() || !copyErrors.isEmpty(); }, 15000));
  ASSERT_TRUE(copied.value_or(false)) << copyErrors.join("; ").toStdString();
  share.mark(QStringLiteral("copied"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("seen-copied")));

  // He archives the original once alice's archive window is open.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("archive-open")));
  std::optional<bool> archived;
  window.model.doArchiveCardCompletion([&](bool ok, const QString&) { archived = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return archived.has_value(); }, 15000));
  ASSERT_TRUE(*archived);
  share.mark(QStringLiteral("archived"));
  EXPECT_TRUE(testsupport::drainWithNetwork());
  conversationtest::bringDown();
}
