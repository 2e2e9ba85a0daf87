// The in-chat search panel over a real room: Enter searches, the list height and the height asked
// of the owner, choosing and stepping through results, member picking, Backspace and Esc walking
// back, and a rendering.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include "ChatRoomTestSupport.h"
#include "GuiThreadDatabaseCalls.h"
#include "HeldGroupContactsRead.h"
#include "HeldPoolRead.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/FocusEventTextField.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/search/ChatRoomSearchCellView.h"
#include "ui/search/ChatRoomSearchViewController.h"

namespace {

// Holds each message search on its thread until released, noting the texts asked.
struct HeldSearch : testsupport::HeldPoolRead {
  // Written under the gate's lock; read once the searches are done.
  QStringList asked;
  ChatRoomSearchViewModel::Search search() {
    return [this](const ChatRoomSearchViewModel::SearchAsk& ask) {
      enter([&] { asked << ask.text; });
      return ChatRoomSearchViewModel::searchRows(ask);
    };
  }
};

// Holds each read of member photos on its thread until released, noting the accounts asked.
struct HeldPhotos : testsupport::HeldPoolRead {
  // Written under the gate's lock; read once the reads are done.
  QStringList asked;
  ChatRoomSearchViewModel::PhotoRead read() {
    return [this](const ChatRoomSearchViewModel::PhotoAsk& ask) {
      enter([&] { asked << ask.accounts; });
      return ChatRoomSearchViewModel::readPhotoKeys(ask);
    };
  }
};

struct Owner : ChatRoomSearchViewControllerDelegate {
  int hides = 0;
  int notFound = 0;
  QList<float> heights;
  QList<std::shared_ptr<MessageProtocol>> chosen;
  void onChatroomSearchViewNeedHide() override { ++hides; }
  void onChatroomSearchViewNeedChangeHeightWithHeight(float height) override { heights << height; }
  void onChatroomSearchViewSelectMessageWithChatObject(const std::shared_ptr<MessageProtocol>& object) override {
    chosen << object;
  }
  void onChatroomSearchViewNotFound() override { ++notFound; }
};

class ChatRoomSearchPanelTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    LoginManager::instance().setLoginDisplayName(QStringLiteral("Me"));
    panel.setDelegate(&owner);
    panel.resize(480, 240);
  }

  // A room whose messages from `peer` (newest last) contain "tea" `count` times.
  void openRoom(int count) {
    const qint64 id = addRoom(addContact(QStringLiteral("peer")), 0);
    for (int i = 0; i < count; ++i) {
      roomtest::Msg m;
      m.room = id;
      m.serverTime = 1000.0 + i;
      m.globalId = 100 + i;
      m.text = QStringLiteral(R"({"msg":"green tea number %1"})").arg(i);
      addMessage(m);
    }
    room = ChatRoom::readByID(id);
    ASSERT_TRUE(room);
    panel.setupRoomInfoWithRoomInfo(nullptr, room, false);
  }

  void search(const QString& text) {
    panel.searchTextField()->setText(text);
    QTest::keyClick(panel.searchTextField(), Qt::Key_Return);
    waitForAnswer();
  }
  void waitForAnswer() {
    ASSERT_TRUE(testsupport::spinUntil([&] { return !panel.viewModel().searchPending(); }));
  }

  ChatRoomSearchViewController panel;
  Owner owner;
  ChatRoomPtr room;
};

TEST_F(ChatRoomSearchPanelTest, ListHeightFollowsTheResultsAndCollapsesOnAChoice) {
  openRoom(3);
  search(QStringLiteral("TEA"));
  EXPECT_EQ(panel.viewModel().dataSource.size(), 3);
  EXPECT_FLOAT_EQ(panel.listHeight(), 156);
  EXPECT_FLOAT_EQ(owner.heights.last(), 196);

  // Down marks the newest, Enter chooses it: the list collapses and the owner scrolls to it.
  QTest::keyClick(panel.searchTextField(), Qt::Key_Down);
  EXPECT_EQ(panel.selectIndex(), 0);
  QTest::keyClick(panel.searchTextField(), Qt::Key_Return);
  EXPECT_TRUE(panel.inSelectMessageMode());
  EXPECT_FLOAT_EQ(owner.heights.last(), 40);
  ASSERT_EQ(owner.chosen.size(), 1);
  EXPECT_EQ(owner.chosen[0]->global_id, 102);
}

TEST_F(ChatRoomSearchPanelTest, FourOrMoreResultsCapTheListAt200) {
  openRoom(6);
  search(QStringLiteral("tea"));
  EXPECT_FLOAT_EQ(panel.listHeight(), 200);
  EXPECT_FLOAT_EQ(owner.heights.last(), 240);
  // Typing in message search does not search.
  QTest::keyClicks(panel.searchTextField(), QStringLiteral("zzz"));
  EXPECT_EQ(panel.viewModel().dataSource.size(), 6);
}

TEST_F(ChatRoomSearchPanelTest, PositionLabelAndArrowsStepThroughResults) {
  openRoom(5);
  search(QStringLiteral("tea"));
  panel.chooseRow(0);
  EXPECT_EQ(panel.resultCountLabel()->text(), QStringLiteral("5/5"));
  EXPECT_TRUE(panel.upButton()->isEnabled());
  EXPECT_FALSE(panel.downButton()->isEnabled());
  panel.onUpButton();
  EXPECT_EQ(panel.resultCountLabel()->text(), QStringLiteral("4/5"));
  EXPECT_TRUE(panel.upButton()->isEnabled());
  EXPECT_TRUE(panel.downButton()->isEnabled());
  panel.chooseRow(4);
  EXPECT_EQ(panel.resultCountLabel()->text(), QStringLiteral("1/5"));
  EXPECT_FALSE(panel.upButton()->isEnabled());
  EXPECT_TRUE(panel.downButton()->isEnabled());
  panel.onDownButton();
  EXPECT_EQ(panel.resultCountLabel()->text(), QStringLiteral("2/5"));
  EXPECT_EQ(owner.chosen.size(), 4);
}

TEST_F(ChatRoomSearchPanelTest, ARowWhoseRecordIsNotReadIsScrolledToOnceItComesUnlessAnotherWasChosen) {
  openRoom(12);
  search(QStringLiteral("tea"));
  const auto& rows = panel.viewModel().dataSource;
  ASSERT_EQ(rows.size(), 12);
  ASSERT_FALSE(rows[11]->oriChatObject);
  panel.chooseRow(11);
  EXPECT_TRUE(panel.inSelectMessageMode());
  EXPECT_EQ(panel.resultCountLabel()->text(), QStringLiteral("1/12"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return owner.chosen.size() == 1; }));
  EXPECT_EQ(owner.chosen[0]->global_id, 100);
  EXPECT_EQ(rows[11]->oriChatObject, owner.chosen[0]);

  // The newest is chosen before the older row's record comes: only the newest is scrolled to.
  ASSERT_FALSE(rows[10]->oriChatObject);
  panel.chooseRow(10);
  panel.chooseRow(0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return rows[10]->oriChatObject != nullptr; }));
  ASSERT_TRUE(testsupport::drain());
  ASSERT_EQ(owner.chosen.size(), 2);
  EXPECT_EQ(owner.chosen[1]->global_id, 111);
}

TEST_F(ChatRoomSearchPanelTest, SingleResultReadsOneOfOneAndUpChangesNothing) {
  openRoom(1);
  search(QStringLiteral("tea"));
  panel.chooseRow(0);
  EXPECT_EQ(panel.resultCountLabel()->text(), QStringLiteral("1/1"));
  EXPECT_TRUE(panel.upButton()->isEnabled());
  EXPECT_FALSE(panel.downButton()->isEnabled());
  panel.onUpButton();
  EXPECT_EQ(owner.chosen.size(), 1);
  // Focusing the field again opens the list and drops the choice.
  Q_EMIT panel.searchTextField()->focusEventTextFieldStartBecome(panel.searchTextField());
  EXPECT_FALSE(panel.inSelectMessageMode());
  EXPECT_EQ(panel.resultCountLabel()->text(), QString(""));
}

TEST_F(ChatRoomSearchPanelTest, KeysOnTheListEdges) {
  openRoom(2);
  // No rows: Up and Down are passed on.
  EXPECT_FALSE(panel.doCommand(Qt::Key_Up));
  EXPECT_FALSE(panel.doCommand(Qt::Key_Down));
  search(QStringLiteral("tea"));
  EXPECT_TRUE(panel.doCommand(Qt::Key_Down));
  EXPECT_TRUE(panel.doCommand(Qt::Key_Down));
  EXPECT_EQ(panel.selectIndex(), 1);
  EXPECT_FALSE(panel.doCommand(Qt::Key_Down));
  EXPECT_TRUE(panel.doCommand(Qt::Key_Up));
  EXPECT_TRUE(panel.doCommand(Qt::Key_Up));
  EXPECT_EQ(panel.selectIndex(), -1);
  // With nothing marked Enter searches again.
  EXPECT_TRUE(panel.doCommand(Qt::Key_Return));
  waitForAnswer();
  EXPECT_EQ(panel.viewModel().dataSource.size(), 2);
  EXPECT_TRUE(owner.chosen.isEmpty());
}

TEST_F(ChatRoomSearchPanelTest, NothingFoundTellsTheOwner) {
  openRoom(2);
  search(QStringLiteral("coffee"));
  EXPECT_EQ(owner.notFound, 1);
  EXPECT_FLOAT_EQ(owner.heights.last(), 40);
}

TEST_F(ChatRoomSearchPanelTest, MemberPickingSetsTheSenderAndEscWalksBack) {
  openRoom(3);
  panel.onSenderSearchButton();
  EXPECT_TRUE(panel.viewModel().searchMembering);
  EXPECT_TRUE(panel.searchMemberButton()->isHidden());
  EXPECT_EQ(panel.textContentLeading(), ChatRoomSearchViewController::kLeadingSearchMember);
  // Own row first, the first row marked after every listing.
  ASSERT_EQ(panel.viewModel().dataSource.size(), 2);
  EXPECT_EQ(panel.selectIndex(), 0);

  // Typing filters; an emptied field lists nobody until Backspace on the empty field.
  QTest::keyClicks(panel.searchTextField(), QStringLiteral("pe"));
  ASSERT_EQ(panel.viewModel().dataSource.size(), 1);
  QTest::keyClick(panel.searchTextField(), Qt::Key_Backspace);
  QTest::keyClick(panel.searchTextField(), Qt::Key_Backspace);
  EXPECT_TRUE(panel.viewModel().dataSource.isEmpty());
  QTest::keyClick(panel.searchTextField(), Qt::Key_Backspace);
  EXPECT_EQ(panel.viewModel().dataSource.size(), 2);

  QTest::keyClicks(panel.searchTextField(), QStringLiteral("peer"));
  QTest::keyClick(panel.searchTextField(), Qt::Key_Return);
  EXPECT_EQ(panel.viewModel().searchSender, QStringLiteral("peer"));
  EXPECT_FALSE(panel.viewModel().searchMembering);
  EXPECT_EQ(panel.fromLabel()->text(), foundation::localized(QStringLiteral("From :")) + QStringLiteral(" "));
  EXPECT_TRUE(panel.searchMemberButton()->isHidden());

  // Text, sender and results: Esc empties the field and results, then drops the sender, then closes.
  search(QStringLiteral("tea"));
  EXPECT_EQ(panel.viewModel().dataSource.size(), 3);
  panel.show();
  EXPECT_FALSE(panel.checkESCButton());
  EXPECT_TRUE(panel.searchTextField()->text().isEmpty());
  EXPECT_TRUE(panel.viewModel().dataSource.isEmpty());
  EXPECT_FALSE(panel.checkESCButton());
  EXPECT_TRUE(panel.viewModel().searchSender.isEmpty());
  EXPECT_FALSE(panel.searchMemberButton()->isHidden());
  EXPECT_TRUE(panel.checkESCButton());
}

TEST_F(ChatRoomSearchPanelTest, AGroupsMembersAreListedOnceTheirContactsAreReadOffTheGuiThread) {
  testsupport::HeldGroupContactsRead held;
  groupcontacts::setReadForTesting(held.read());
  // A failed step still lets the pool thread go.
  struct Restore {
    testsupport::HeldGroupContactsRead& held;
    ~Restore() {
      held.release();
      groupcontacts::setReadForTesting({});
      testsupport::drain();
    }
  } restore{held};
  // peer is a friend under a remark: the stored contact names the row once it is read.
  addContact(QStringLiteral("peer"));
  inDB([](database::Connection& db) {
    db.executeUpdate(
        QStringLiteral("UPDATE Contact SET edit_display_name = 'Peer at work' WHERE account_name = 'peer'"), {});
  });
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 77;
  group->memberList = QStringLiteral(R"([{"userName":"%1","displayName":"Me"},{"userName":"peer","displayName":"P"},)"
                                     R"({"userName":"pat","displayName":"Pat"}])")
                          .arg(LoginManager::instance().loginAccountName());
  panel.setupRoomInfoWithRoomInfo(group, nullptr, true);
  panel.show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() == 1; }));
  // The panel takes typing while the read is held; nothing is listed yet.
  QTest::keyClicks(panel.searchTextField(), QStringLiteral("work"));
  EXPECT_EQ(panel.searchTextField()->text(), QStringLiteral("work"));
  EXPECT_TRUE(panel.viewModel().dataSource.isEmpty());

  held.release();
  // The latest text is what is listed: the stored friend under the remark.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !panel.viewModel().dataSource.isEmpty(); }));
  EXPECT_TRUE(held.offGuiThread());
  EXPECT_EQ(held.readCount(), 1);
  ASSERT_EQ(panel.viewModel().dataSource.size(), 1);
  EXPECT_EQ(panel.viewModel().dataSource.first()->accountName, QStringLiteral("peer"));
  EXPECT_EQ(panel.viewModel().dataSource.first()->displayName, QStringLiteral("Peer at work"));
  // In the record now: the whole list at once, without another read.
  panel.searchTextField()->clear();
  QTest::keyClick(panel.searchTextField(), Qt::Key_Backspace);
  EXPECT_EQ(panel.viewModel().dataSource.size(), 3);
  EXPECT_EQ(held.readCount(), 1);
}

class ChatRoomSearchHeldTest : public ChatRoomSearchPanelTest {
 protected:
  void TearDown() override {
    held.release();
    testsupport::drain();
    ChatRoomSearchViewModel::setSearchForTesting({});
    ChatRoomSearchPanelTest::TearDown();
  }
  // A room of three "green tea" messages and one "coffee break", "tea" searched and shown; the
  // searches after it are held. Every reload from then on notes the text of its rows.
  void showTeaThenHold() {
    openRoom(3);
    roomtest::Msg m;
    m.room = *room->chatRoomId();
    m.serverTime = 2000.0;
    m.text = QStringLiteral(R"({"msg":"coffee break"})");
    addMessage(m);
    search(QStringLiteral("tea"));
    ASSERT_EQ(panel.viewModel().dataSource.size(), 3);
    ChatRoomSearchViewModel::setSearchForTesting(held.search());
    auto reload = panel.viewModel().dataSourceNeedReload;
    panel.viewModel().dataSourceNeedReload = [this, reload] {
      const auto& rows = panel.viewModel().dataSource;
      shown << (rows.isEmpty() ? QString("") : rows.first()->searchText);
      reload();
    };
  }
  bool shows(const QString& searched, qsizetype count) {
    const auto& rows = panel.viewModel().dataSource;
    return rows.size() == count &&
           std::all_of(rows.begin(), rows.end(), [&](const auto& row) { return row->searchText == searched; });
  }
  HeldSearch held;
  QStringList shown;
};

TEST_F(ChatRoomSearchHeldTest, TypingGoesOnWhileASearchIsHeldAndOnlyTheLatestTextsAnswerIsShown) {
  showTeaThenHold();
  auto* field = panel.searchTextField();
  field->selectAll();
  QTest::keyClicks(field, QStringLiteral("green"));
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() == 1; }));
  // The field takes typing while the read is held; the list keeps what it showed.
  field->selectAll();
  QTest::keyClicks(field, QStringLiteral("coffee"));
  EXPECT_EQ(field->text(), QStringLiteral("coffee"));
  EXPECT_TRUE(shows(QStringLiteral("tea"), 3));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_TRUE(panel.viewModel().searchPending());
  EXPECT_TRUE(shows(QStringLiteral("tea"), 3));
  EXPECT_TRUE(shown.isEmpty());

  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !panel.viewModel().searchPending(); }));
  ASSERT_TRUE(testsupport::drain());
  // "green" was read to the end and answered after "coffee" was asked: that answer is dropped.
  EXPECT_EQ(held.asked, (QStringList{QStringLiteral("green"), QStringLiteral("coffee")}));
  EXPECT_TRUE(held.offGuiThread());
  EXPECT_EQ(shown, QStringList{QStringLiteral("coffee")});
  EXPECT_TRUE(shows(QStringLiteral("coffee"), 1));
  EXPECT_FLOAT_EQ(owner.heights.last(), 40 + 52);
  EXPECT_EQ(owner.notFound, 0);
}

TEST_F(ChatRoomSearchHeldTest, AnAnswerComingAfterTheResultsWereClearedIsDropped) {
  showTeaThenHold();
  panel.searchTextField()->setText(QStringLiteral("coffee"));
  QTest::keyClick(panel.searchTextField(), Qt::Key_Return);
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() == 1; }));
  panel.onClearTextButton();
  EXPECT_TRUE(panel.viewModel().dataSource.isEmpty());
  EXPECT_FALSE(panel.viewModel().searchPending());

  held.release();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(held.asked, QStringList{QStringLiteral("coffee")});
  // The clearing's reload alone.
  EXPECT_EQ(shown, QStringList{QString("")});
  EXPECT_TRUE(panel.viewModel().dataSource.isEmpty());
  EXPECT_EQ(owner.notFound, 0);
}

TEST_F(ChatRoomSearchPanelTest, BackspaceOnAnEmptyFieldClearsResultsThenDropsTheSender) {
  openRoom(2);
  panel.viewModel().searchSender = QStringLiteral("peer");
  search(QStringLiteral("tea"));
  panel.searchTextField()->clear();
  QTest::keyClick(panel.searchTextField(), Qt::Key_Backspace);
  EXPECT_TRUE(panel.viewModel().dataSource.isEmpty());
  EXPECT_EQ(panel.viewModel().searchSender, QStringLiteral("peer"));
  QTest::keyClick(panel.searchTextField(), Qt::Key_Backspace);
  EXPECT_TRUE(panel.viewModel().searchSender.isEmpty());
}

TEST_F(ChatRoomSearchPanelTest, CloseButtonDropsTheSenderAndAsksToHide) {
  openRoom(1);
  panel.onSenderSearchButton();
  panel.chooseRow(1);
  EXPECT_FALSE(panel.viewModel().searchSender.isEmpty());
  panel.onCloseButton();
  EXPECT_EQ(owner.hides, 1);
  EXPECT_TRUE(panel.viewModel().searchSender.isEmpty());
  EXPECT_FALSE(panel.viewModel().searchMembering);
}

// A row with a photo shows the photo, as the chat list and the contact rows do; one without
// shows initials on the colour of its account.
TEST_F(ChatRoomSearchPanelTest, MemberPhotosAreReadOnceOffTheGuiThreadAndFillTheirRowsWhenTheyCome) {
  HeldPhotos held;
  ChatRoomSearchViewModel::setPhotoReadForTesting(held.read());
  struct Restore {
    HeldPhotos& held;
    ~Restore() {
      held.release();
      ChatRoomSearchViewModel::setPhotoReadForTesting({});
      testsupport::drain();
    }
  } restore{held};
  // peer is stored with an older photo, which reading the member's photo brings up to date.
  addContact(QStringLiteral("peer"));
  inDB([](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE Contact SET photo_key = 'old.png' WHERE account_name = 'peer'"), {});
  });
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 78;
  group->memberList =
      QStringLiteral(R"([{"userName":"%1","displayName":"Me"},{"userName":"peer","displayName":"Pia","photoKey":)"
                     R"("new.png"},{"userName":"pat","displayName":"Pat","photoKey":"pat.png"}])")
          .arg(LoginManager::instance().loginAccountName());
  const auto photoOf = [&](const QString& account) {
    for (const ChatRoomSearchDataModelPtr& row : panel.viewModel().dataSource)
      if (row->accountName == account) return row->photoKey;
    return QStringLiteral("(not listed)");
  };
  int repaints = 0;
  panel.setupRoomInfoWithRoomInfo(group, nullptr, true);
  const std::function<void()> repaint = panel.viewModel().rowsNeedRepaint;
  panel.viewModel().rowsNeedRepaint = [&] {
    ++repaints;
    repaint();
  };
  panel.show();
  // The whole list is read once, on the search's thread, and the rows are listed meanwhile.
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() == 1; }));
  ASSERT_EQ(panel.viewModel().dataSource.size(), 3);
  EXPECT_EQ(photoOf(QStringLiteral("peer")), QString());

  // Each letter lists again; none asks the database on the GUI thread or reads the photos again.
  {
    testsupport::GuiThreadDatabaseCalls calls;
    QTest::keyClicks(panel.searchTextField(), QStringLiteral("pa"));
    EXPECT_EQ(calls.count(), 0);
  }
  ASSERT_EQ(panel.viewModel().dataSource.size(), 1);
  EXPECT_EQ(photoOf(QStringLiteral("pat")), QString());
  EXPECT_EQ(held.readCount(), 1);

  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return photoOf(QStringLiteral("pat")) == QStringLiteral("pat.png"); }));
  EXPECT_EQ(repaints, 1);
  EXPECT_TRUE(held.offGuiThread());
  QStringList asked = held.asked;
  QStringList members = {LoginManager::instance().loginAccountName(), QStringLiteral("pat"), QStringLiteral("peer")};
  asked.sort();
  members.sort();
  EXPECT_EQ(asked, members);
  const ContactPtr stored = Contact::readByAccountName(QStringLiteral("peer"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->photoKey, QStringLiteral("new.png"));

  // Kept: the next listing has every photo at once, with no read on any thread.
  {
    testsupport::GuiThreadDatabaseCalls calls;
    QTest::keyClick(panel.searchTextField(), Qt::Key_Backspace);
    QTest::keyClick(panel.searchTextField(), Qt::Key_Backspace);
    QTest::keyClick(panel.searchTextField(), Qt::Key_Backspace);
    EXPECT_EQ(calls.count(), 0);
  }
  ASSERT_EQ(panel.viewModel().dataSource.size(), 3);
  EXPECT_EQ(photoOf(QStringLiteral("peer")), QStringLiteral("new.png"));
  EXPECT_EQ(photoOf(LoginManager::instance().loginAccountName()), QString());
  EXPECT_EQ(held.readCount(), 1);
}

TEST_F(ChatRoomSearchPanelTest, TheChosenSendersNameIsShownWithoutTheGuiThreadAskingTheDatabase) {
  openRoom(1);
  inDB([](database::Connection& db) {
    db.executeUpdate(
        QStringLiteral("UPDATE Contact SET edit_display_name = 'Peer at work' WHERE account_name = 'peer'"), {});
  });
  room = ChatRoom::readByID(room->chatRoomId());
  ASSERT_TRUE(room);
  panel.setupRoomInfoWithRoomInfo(nullptr, room, true);
  testsupport::GuiThreadDatabaseCalls calls;
  QTest::keyClicks(panel.searchTextField(), QStringLiteral("work"));
  ASSERT_EQ(panel.viewModel().dataSource.size(), 1);
  QTest::keyClick(panel.searchTextField(), Qt::Key_Return);
  EXPECT_EQ(panel.viewModel().searchSender, QStringLiteral("peer"));
  EXPECT_EQ(panel.nameLabel()->text(), QStringLiteral("Peer at work"));
  EXPECT_EQ(calls.count(), 0);
}

TEST_F(ChatRoomSearchPanelTest, RowsShowTheAccountsPhotoOnceItIsLoaded) {
  const QString photoKey = QStringLiteral("searchrowphoto.png");
  const QString path = DNMRMediaFileManager::getProfilePathByFileName(photoKey);
  ASSERT_FALSE(path.isEmpty());
  QImage photo(64, 64, QImage::Format_ARGB32);
  photo.fill(QColor(0x11, 0xAA, 0x33));
  QDir().mkpath(QFileInfo(path).absolutePath());
  ASSERT_TRUE(photo.save(path, "PNG"));

  QListView view;
  view.setFrameShape(QFrame::NoFrame);
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.resize(480, 2 * chatroomsearchcell::kRowHeight);
  QStandardItemModel model;
  for (const QString& key : {photoKey, QString()}) {
    auto row = std::make_shared<ChatRoomSearchDataModel>();
    row->accountName = key.isEmpty() ? QStringLiteral("nophoto") : QStringLiteral("withphoto");
    row->displayName = QStringLiteral("Ann");
    row->photoKey = key;
    row->isChatResult = false;
    row->isSelf = key.isEmpty();
    auto* item = new QStandardItem;
    item->setData(QVariant::fromValue(row), chatroomsearchcell::kRowRole);
    model.appendRow(item);
  }
  view.setModel(&model);
  auto* cell = new ChatRoomSearchCellView(&view);
  view.setItemDelegate(cell);
  const auto avatarCentre = [&](int row) {
    QImage canvas(480, chatroomsearchcell::kRowHeight, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    QStyleOptionViewItem option;
    option.rect = canvas.rect();
    option.font = view.font();
    cell->paint(&painter, option, model.index(row, 0));
    painter.end();
    return canvas.pixelColor(12 + 16, 10 + 4);  // inside the disc, above any initials
  };
  EXPECT_TRUE(testsupport::spinUntil([&] { return avatarCentre(0) == photo.pixelColor(0, 0); }))
      << avatarCentre(0).name().toStdString();
  const QColor initials = avatarCentre(1);
  EXPECT_NE(initials, QColor(Qt::white));
  EXPECT_NE(initials, photo.pixelColor(0, 0));
  EXPECT_EQ(initials, StyleUtil::getAvatarBGColorByAccountName(QStringLiteral("nophoto")));
  for (const QString& code : {QStringLiteral("en"), QStringLiteral("th")}) {
    BundleEx::setLanguage(code);
    view.show();
    testsupport::saveSnapshot(&view, QStringLiteral("chatroom-search-avatars-") + code);
  }
  BundleEx::setLanguage(QStringLiteral("en"));
}

TEST_F(ChatRoomSearchPanelTest, Rendering) {
  openRoom(4);
  search(QStringLiteral("number"));
  panel.show();
  // The clear and close buttons are pictures, not characters standing in for them.
  for (const QAbstractButton* button : panel.findChildren<QAbstractButton*>()) {
    EXPECT_TRUE(button->text().isEmpty()) << button->text().toStdString();
  }
  EXPECT_FALSE(panel.clearTextButton()->icon().isNull());
  QTest::keyClick(panel.searchTextField(), Qt::Key_Down);
  testsupport::saveSnapshot(&panel, QStringLiteral("chatroom-search-results"));
  panel.onSenderSearchButton();
  testsupport::saveSnapshot(&panel, QStringLiteral("chatroom-search-members"));
}

TEST_F(ChatRoomSearchPanelTest, RowsScrolledToReadTheirRecordsAndShowTheirTexts) {
  openRoom(16);
  search(QStringLiteral("number"));
  panel.show();
  // Laid out first, so that the bottom is that of the shown list.
  panel.grab();
  const auto& rows = panel.viewModel().dataSource;
  ASSERT_FALSE(rows.last()->oriChatObject);
  panel.tableView()->scrollToBottom();
  // Painting asks for the rows drawn; their texts fill in once read.
  panel.grab();
  ASSERT_TRUE(testsupport::spinUntil([&] { return rows.last()->oriChatObject != nullptr; }));
  EXPECT_EQ(rows.last()->resultText, QStringLiteral("green tea number 0"));
  // Rows between the first screen and the one scrolled to are never drawn, nor read.
  EXPECT_FALSE(rows[ChatRoomSearchViewModel::kRowsReadWithAnswer]->oriChatObject);
  testsupport::saveSnapshot(&panel, QStringLiteral("chatroom-search-results-scrolled"));
}

}  // namespace
