#pragma once
// Fixture of the message menu and deletion tests: the row fixture's view with records of the
// user and the peer made in memory (or stored), the menu's entries as their keys, and rooms with
// a bot or the personal hideout.
#include <QAction>
#include <QMenu>

#include "MenuEntryKeys.h"
#include "RowsTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/im/IMViewDelete.h"
#include "ui/im/IMViewMessageMenu.h"

namespace imtest {

class MessageMenuTest : public IMRowsTest {
 protected:
  void TearDown() override {
    ChatMessageMenu::setLater({});
    IMViewController::setInputServices({});
    IMRowsTest::TearDown();
  }
  static double now() { return platform::NetworkClock::sharedNetworkClock().now(); }
  // A record of `kind`, `age` seconds old, delivered (server time and global id) unless sending.
  ChatPtr message(qint64 id, int kind, bool own, double age, int status = 2, const QString& payload = {}) {
    const double time = now() - age;
    const bool delivered = status == 2 || status == 3;
    ChatPtr chat = record(id, kind, own ? accountName : QStringLiteral("peer"), time,
                          delivered ? std::optional<double>(time) : std::nullopt,
                          payload.isNull() ? textPayload(QStringLiteral("hello")) : payload);
    chat->sendStatus = status;
    chat->fromDevice = own ? 1 : 0;
    return chat;
  }
  // The row the view makes for the record (not added to the list); for kinds whose bubble later
  // work builds, a row of the record's own values.
  IMMessageUIModelPtr rowOf(IMViewController& vc, const ChatPtr& chat) {
    const auto rows = vc.chatModelsToIMMessageUIModel({chat});
    if (!rows.isEmpty()) return rows.first();
    auto row = std::make_shared<IMMessageUIModel>(chat->sender, QString(), chat->time);
    row->tag = chat;
    row->msgType = chat->messageType.value_or(-1);
    row->isOutgoing = chat->sender == accountName;
    return row;
  }
  static immenu::MenuModel modelOf(const IMMessageUIModelPtr& row) { return immenu::MenuModel{row, nullptr}; }

  static QStringList entryKeys(const QList<QAction*>& items) { return menutest::entryKeys(items); }
  QStringList entries(IMViewController& vc, const immenu::MenuModel& model, const QString& selection = {}) {
    QObject owner;
    return entryKeys(vc.messageMenu().createMenuItems(model, selection, &owner));
  }

  // A room with another peer (a bot "@...", the hideout "#..."), the view over it loaded.
  IMViewController& viewWithPeer(const QString& peerName) {
    const qint64 contact = addContact(peerName);
    const qint64 otherRoom = addRoom(contact, 1);
    ChatRoomPtr r = ChatRoom::readByID(otherRoom);
    if (r) r->updateNewPropertyFromDB();
    return loadedView(r);
  }
};

}  // namespace imtest
