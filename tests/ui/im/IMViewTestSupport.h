#pragma once
// Fixture of the one-to-one chat view tests: the signed-in account of the room tests with one
// peer, its room, and a chat view over that room made the way the opener makes it.
#include <gtest/gtest.h>

#include <memory>

#include "ChatRoomTestSupport.h"
#include "TestSupport.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/im/IMViewController.h"

namespace imtest {

class IMViewTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    if (HasFatalFailure()) return;
    // The posts side list opens only in the tests about it.
    InAppSettingManager::setShowPostList(false);
    peerId = addContact(QStringLiteral("peer"));
    roomId = addRoom(peerId, 1);
  }
  void TearDown() override {
    view.reset();
    IMViewController::setLater({});
    IMViewController::setRowItemServices({});
    roomtest::ChatRoomTest::TearDown();
  }

  // The room as the opener gives it: read again from the database.
  ChatRoomPtr room() const {
    ChatRoomPtr r = ChatRoom::readByID(roomId);
    if (r) r->updateNewPropertyFromDB();
    return r;
  }
  // A view of the room, sized and not shown yet.
  IMViewController& makeView(const ChatRoomPtr& r = nullptr) {
    view = newView();
    view->roomInfo = r ? r : room();
    view->resize(700, 600);
    return *view;
  }
  // The view a test makes (a test may record what the view does with a subclass).
  virtual std::unique_ptr<IMViewController> newView() { return std::make_unique<IMViewController>(); }
  // Shows the view and waits until it has appeared.
  void showView() {
    view->show();
    ASSERT_TRUE(testsupport::spinUntil([&] { return view->configedForTesting(); }));
  }

  // Renders the view scrolled to the newest rows ("<name>") and to the oldest ("<name>-top").
  static void snapshotBothEnds(IMViewController& vc, const QString& name) {
    vc.tableView()->scrollToEndOfDocument();
    testsupport::spinFor(50);
    testsupport::saveSnapshot(&vc, name);
    vc.tableView()->scrollToBeginningOfDocument();
    testsupport::spinFor(50);
    testsupport::saveSnapshot(&vc, name + QStringLiteral("-top"));
  }

  qint64 peerId = 0;
  qint64 roomId = 0;
  std::unique_ptr<IMViewController> view;
};

}  // namespace imtest
