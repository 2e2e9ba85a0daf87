// The main window's export windows: the two requests open their windows with the sheets set up,
// requests without their object do nothing, and the sheets' close requests end the modal runs.
#include <QApplication>

#include "MainViewTestSupport.h"
#include "core/export/ChatHistoryDataModel.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "ui/export/ExportChatHistoryProgressViewController.h"
#include "ui/export/ExportChatHistoryViewController.h"
#include "ui/main/MainExportWindows.h"

namespace mainviewtest {
namespace {

// Drives the main window's export requests from posted notification to closed window. Each test
// posts a request, spins the event loop until the window appears or the queue has drained, then
// inspects the window and the sheet inside it through the object that windows() returns.
// Cancelling a sheet, or closing from the owner, must hide the window and leave no modal widget
// active, since a leftover one would block input to the rest of the application.
class MainExportWindowsTest : public MainViewTest {
 protected:
  void SetUp() override {
    MainViewTest::SetUp();
    // The language is set before the window is opened, as a test below compares a title with its
    // English text.
    BundleEx::setLanguage(QStringLiteral("en"));
    openWindow();
  }
  MainExportWindows* windows() const { return view->exportWindows(); }
};

TEST_F(MainExportWindowsTest, OptionsWindowOpensForARoomAndCancelEndsItsModalRun) {
  const ChatRoomPtr room = makeRoom(QStringLiteral("bob"));
  ASSERT_TRUE(room);
  const ContactPtr bob = Contact::readByAccountName(QStringLiteral("bob"));
  ASSERT_TRUE(bob);
  // Group travels as the text "false" and the contact as the notification's object; the sheet must
  // turn these into a false flag and a name equal to the contact's search key.
  post(foundation::kShowExportChatHistoryNotification,
       {{QStringLiteral("RoomID"), *room->chatRoomId()}, {QStringLiteral("Group"), QStringLiteral("false")}},
       QVariant::fromValue(bob));
  // The pointer is tested before visibility because the window may not exist yet while the loop
  // spins.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return windows()->exportChatHistoryWindowViewController() &&
           windows()->exportChatHistoryWindowViewController()->isVisible();
  }));
  CustomTittleWindowController* window = windows()->exportChatHistoryWindowViewController();
  EXPECT_EQ(window->titleStr(), QStringLiteral("Export Chat History"));
  EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
  ExportChatHistoryViewController* sheet = windows()->exportChatHistoryViewController();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(window->contentViewController(), sheet);
  EXPECT_EQ(sheet->roomID(), std::optional<int>(int(*room->chatRoomId())));
  EXPECT_FALSE(sheet->isGroup());
  EXPECT_EQ(sheet->chatRoomName(), bob->searchKey());
  // Loading is allowed to finish before the cancel, so this covers closing an idle sheet.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !sheet->isLoading(); }));

  sheet->onCancelAction();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !window->isVisible(); }));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // A second request gets a new window around the same sheet.
  QPointer<CustomTittleWindowController> first(window);
  // This call has to return while its window is still open, because the checks and the close that
  // ends the modal run come after it.
  windows()->showExportChatHistoryVC(int(*room->chatRoomId()), true, QStringLiteral("Team"));
  EXPECT_EQ(windows()->exportChatHistoryViewController(), sheet);
  // The QPointer turns null if the first window has been destroyed, so a new window that happens
  // to reuse the old address is not mistaken for it. A missing new window would then fail too, as
  // null equals null.
  EXPECT_NE(windows()->exportChatHistoryWindowViewController(), first.data());
  EXPECT_TRUE(sheet->isGroup());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !sheet->isLoading(); }));
  windows()->closeExportChatHistoryVC();
  ASSERT_TRUE(testsupport::spinUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
}

TEST_F(MainExportWindowsTest, RequestsWithoutTheirObjectDoNothing) {
  post(foundation::kShowExportChatHistoryNotification,
       {{QStringLiteral("RoomID"), 3}, {QStringLiteral("Group"), QStringLiteral("false")}});
  post(foundation::kShowExportChatHistoryProgressNotification,
       {{QStringLiteral("ChatList"), QVariant::fromValue(ChatHistoryList{})},
        {QStringLiteral("ChatRoomName"), QStringLiteral("Bob")},
        {QStringLiteral("FileURL"), QStringLiteral("/nowhere.txt")}});
  // Pending events are handled first; without this the null checks could pass merely because
  // nothing had run yet.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(windows()->exportChatHistoryWindowViewController(), nullptr);
  EXPECT_EQ(windows()->exportChatHistoryProgressWindowViewController(), nullptr);
  EXPECT_EQ(windows()->exportChatHistoryViewController(), nullptr);
  EXPECT_EQ(windows()->exportChatHistoryProgressViewController(), nullptr);
}

TEST_F(MainExportWindowsTest, ProgressWindowStartsTheExportAndCancelEndsItsModalRun) {
  auto entry = std::make_shared<ChatHistoryDataModel>();
  entry->chatTime = QStringLiteral("2026/05/03 10:00");
  entry->chatMessage = QStringLiteral("hi");
  const QString path = testsupport::freshDir(QStringLiteral("export")) + QStringLiteral("/out.txt");
  // The trailing 7 is the object that the previous test leaves out, and the list now holds one
  // message.
  post(foundation::kShowExportChatHistoryProgressNotification,
       {{QStringLiteral("ChatList"), QVariant::fromValue(ChatHistoryList{entry})},
        {QStringLiteral("ChatRoomName"), QStringLiteral("Bob")},
        {QStringLiteral("FileURL"), path}},
       QVariant(7));
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return windows()->exportChatHistoryProgressWindowViewController() &&
           windows()->exportChatHistoryProgressWindowViewController()->isVisible();
  }));
  CustomTittleWindowController* window = windows()->exportChatHistoryProgressWindowViewController();
  EXPECT_EQ(window->titleStr(), QStringLiteral(""));
  ExportChatHistoryProgressViewController* sheet = windows()->exportChatHistoryProgressViewController();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->fileURL(), std::optional<QString>(path));
  // No events are processed between the wait above and the cancel below, so the export is
  // cancelled while its start is still pending.
  EXPECT_TRUE(sheet->isStartPending());
  sheet->onCancelAction();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !window->isVisible(); }));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Since the export never began, the cancel must leave no file at the chosen path, not even an
  // empty one.
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace mainviewtest
