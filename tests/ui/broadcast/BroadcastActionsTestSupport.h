/*
 * Puts lambdas in place of the services behind the view. They write a line for each request into
 * calls or proposals and keep the finish callbacks of photo and file downloads, so the test
 * decides when and how those end. A test sets choice, freeSpace or converting, adds records, calls
 * show(), and then drives the view and reads the lists, the rows and the table. The replacements
 * are global and refer to the fixture, so TearDown takes them out again once the view is gone.
 */
#pragma once
// Fixture of the message action and list editing tests: the broadcast view fixture with an empty
// send cache of its own, the transfers, the save panel and later work recording what they are
// asked, and posted notifications recorded.
#include <QAction>
#include <QFile>
#include <QMenu>

#include "BroadcastViewTestSupport.h"
#include "OpenAlerts.h"
#include "PostedNotifications.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/broadcast/BroadcastActions.h"
#include "ui/broadcast/BroadcastListMenu.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/chat/IMTableView.h"

namespace broadcasttest {

// Goes back from an item's label to its key by comparing localized texts. An unknown label comes
// back as "?" plus its text, so a failed comparison shows what the menu really held.
inline QString keyOf(const QAction* item) {
  for (const QString& key : {broadcastactions::kCopyKey, broadcastactions::kResendKey, broadcastactions::kDownloadKey,
                             broadcastactions::kDeleteForMeKey, broadcastlist::kEditKey,
                             broadcastlist::kDeleteAllChatsKey, broadcastlist::kDeleteTagKey})
    if (foundation::localized(key) == item->text()) return key;
  return QStringLiteral("?") + item->text();
}

inline QStringList keysOf(const QList<QAction*>& items) {
  QStringList keys;
  for (const QAction* item : items) keys << keyOf(item);
  return keys;
}

class BroadcastActionsTest : public BroadcastViewTest {
 protected:
  void SetUp() override {
    BroadcastViewTest::SetUp();
    if (HasFatalFailure()) return;
    // The cache belongs to the one shared system object, so the old one is kept for TearDown and
    // the test starts with an empty one.
    savedCache = DNMRIMSystem::defaultIMSystem().broadcastCache();
    DNMRIMSystem::defaultIMSystem().setBroadcastCache(DNMRIMSystem::BroadcastCache{});
    broadcastactions::Calls c;
    c.transfers.downLoadPhoto = [this](const std::shared_ptr<MessageProtocol>& r,
                                       chatcells::Transfers::PhotoDone done) {
      calls << QStringLiteral("download photo %1").arg(r->chatId().value_or(-1));
      // Only the latest request's callback is kept. The download stays open until the test calls
      // it with a path, a state and a last string.
      photoDone = std::move(done);
    };
    // Both callbacks are dropped, so a video download never reports progress or an end and its
    // cell stays in the downloading state.
    c.transfers.downLoadVideo = [this](const std::shared_ptr<MessageProtocol>& r, std::function<void(qint64, qint64)>,
                                       std::function<void()>) {
      calls << QStringLiteral("download video %1").arg(r->chatId().value_or(-1));
    };
    // Read at the time of the call, so a test can change freeSpace between two clicks on the same
    // view.
    c.transfers.freeDiskSpace = [this] { return freeSpace; };
    c.transfers.openFile = [this](const QString& path) { calls << "open " + path; };
    c.checkChatIsConverting = [this](const BroadcastChatPtr&) { return converting; };
    broadcastactions::setCallsForTesting(c);
    chatsave::Services s;
    s.savePanel = [this](QWidget*, const QString& proposed, std::function<void(const QString&)> chosen) {
      proposals << proposed;
      // An empty choice acts like a cancelled panel. Otherwise the answer comes at once, before
      // the panel call returns.
      if (!choice.isEmpty()) chosen(choice);
    };
    s.revealFile = [this](const QUrl& file) { calls << "reveal " + file.toLocalFile(); };
    s.downloadFile = [this](const chatsave::Record& message, std::function<void(qint64, qint64)>, std::function<void()>,
                            std::function<void(const QString&)> succeeded) {
      calls << QStringLiteral("download file %1").arg(message->chatId().value_or(-1));
      fileSucceeded = std::move(succeeded);
    };
    chatsave::setServices(s);
  }
  void TearDown() override {
    testsupport::closeAlerts();
    // The view goes while the fakes are still in place, so nothing it does on the way out reaches
    // the real services.
    view.reset();
    broadcastactions::setCallsForTesting({});
    chatsave::setServices({});
    DNMRIMSystem::defaultIMSystem().setBroadcastCache(savedCache);
    BroadcastViewTest::TearDown();
  }

  // The shown view over the list's stored messages.
  void show() {
    makeView();
    showView();
  }
  // Matches by chat id, not by pointer or position, so it still finds a row that was moved. Null
  // means the message is not in the list, which the delete tests rely on.
  IMMessageUIModelPtr rowOf(const BroadcastChatPtr& chat) const {
    for (const auto& row : view->messages)
      if (row->tag && row->tag->chatId() == chat->chatId()) return row;
    return nullptr;
  }
  int indexOf(const BroadcastChatPtr& chat) const {
    const IMMessageUIModelPtr row = rowOf(chat);
    return row ? static_cast<int>(view->messages.indexOf(row)) : -1;
  }
  IMTableCellView* cellOf(const BroadcastChatPtr& chat) {
    const int index = indexOf(chat);
    if (index < 0) return nullptr;
    // Scrolled to first, so the cell handed out belongs to a row that is in view.
    view->tableView()->scrollRowToVisible(index);
    return view->tableView()->viewAtRow(index, true);
  }
  QStringList menuOf(const BroadcastChatPtr& chat, const QString& selection = {}) {
    QObject owner;
    // Returns plain keys, not actions, so nothing depends on the items after the local owner is
    // gone.
    return keysOf(view->actions().createMenuItems(rowOf(chat), nullptr, selection, &owner));
  }
  // Chooses the item of `key` in the row's menu.
  void choose(const BroadcastChatPtr& chat, const QString& key, IMTableCellView* cell = nullptr) {
    QObject owner;
    for (QAction* item : view->actions().createMenuItems(rowOf(chat), cell, {}, &owner))
      if (keyOf(item) == key) return item->trigger();
    ADD_FAILURE() << "no item " << key.toStdString();
  }
  QVariant column(const BroadcastChatPtr& chat, const char* name) {
    QVariant result;
    inDB([&](database::Connection& db) {
      // A column name cannot be bound as a parameter, so it is put into the text, while the id is
      // bound. With no such record the result is an invalid QVariant, which toInt() reads as 0.
      database::ResultSet rs = db.executeQuery(
          QStringLiteral("SELECT %1 FROM BroadcastMessage WHERE id = ?").arg(QLatin1String(name)), {*chat->chatId()});
      if (rs.next()) result = rs.objectForColumn(0);
      rs.close();
    });
    return result;
  }
  QJsonObject storedPayload(const BroadcastChatPtr& chat) {
    // Reads the record anew from the store, hidden ones included, so it shows what was saved and
    // not what the test's own object holds. No record or no payload gives an empty object.
    const BroadcastChatPtr fresh = BroadcastChat::readEvenHide(chat->chatId());
    return fresh && fresh->txtDict() ? *fresh->txtDict() : QJsonObject();
  }
  // A file message whose stored copy ("file_path") is in the media folder, as loaded file rows
  // need; serverTime < 0: none.
  BroadcastChatPtr addFile(int n, QJsonObject payload, int status, double serverTime = 0) {
    // The number keeps the copies apart: message 2 gets "stored-2". The payload is taken by value,
    // so adding the path leaves the caller's object as it was.
    const QString stored = QStringLiteral("stored-%1").arg(n);
    QFile copy(DNMRMediaFileManager::getFilePathByFileName(stored));
    EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write("stored bytes");
    payload.insert(QStringLiteral("file_path"), stored);
    return addMessage(n, 8, payload, status, serverTime);
  }
  static void putInSendCache(const BroadcastChatPtr& chat) { DNMRIMWebServicer::broadcastCacheAdd(chat); }

  std::optional<DNMRIMSystem::BroadcastCache> savedCache;
  QStringList calls;
  QStringList proposals;
  QString choice;
  // 2^40 bytes, so space never stands in the way unless a test lowers it.
  quint64 freeSpace = 1ull << 40;
  bool converting = false;
  // Empty until a photo is asked for, which is why tests wait for it to become callable before
  // they call it.
  chatcells::Transfers::PhotoDone photoDone;
  std::function<void(const QString&)> fileSucceeded;
};

}  // namespace broadcasttest
