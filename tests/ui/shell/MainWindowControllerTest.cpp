// The main window's frame: window colour, the program's name as title, the minimum size, and the
// content view that fills it and is its delegate.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/Bundle.h"
#include "ui/shell/MainWindowController.h"
#include "ui/shell/WelcomeViewControler.h"

namespace {

const QColor kWindowColour(0xFA, 0xFA, 0xFA);

TEST(MainWindowControllerTest, TitledWithTheProgramsNameOnTheWindowColour) {
  // The title is compared with a fixed literal below, so the language is set before the window is
  // built.
  BundleEx::setLanguage(QStringLiteral("en"));
  auto* content = new QWidget;  // draws nothing of its own: the window shows through
  MainWindowController window(content);
  // The first check ties the title to the bundle's name, the second pins that name itself; a wrong
  // name in the bundle would pass the first alone.
  EXPECT_EQ(window.windowTitle(), platform::Bundle::displayName());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Dunmar"));
  EXPECT_TRUE(window.isWindow());

  window.resize(1000, 800);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QImage image = window.grab().toImage();
  EXPECT_EQ(image.pixelColor(5, 5), kWindowColour);
  EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), kWindowColour);
  EXPECT_EQ(image.pixelColor(image.width() - 5, image.height() - 5), kWindowColour);
}

TEST(MainWindowControllerTest, NeverSmallerThan952By743) {
  MainWindowController window(new QWidget);
  EXPECT_EQ(window.minimumSize(), QSize(952, 743));
  struct Case {
    QSize asked;
    QSize got;
  };
  // Width and height are raised to the minimum separately: 1200x500 keeps its width and becomes
  // 1200x743, while 600x900 keeps its height and becomes 952x900. The window stays hidden, so the
  // limit has to hold without the window system's help.
  for (const Case& c : {Case{{400, 300}, {952, 743}}, Case{{952, 743}, {952, 743}}, Case{{1200, 500}, {1200, 743}},
                        Case{{600, 900}, {952, 900}}, Case{{1280, 800}, {1280, 800}}}) {
    window.resize(c.asked);
    EXPECT_EQ(window.size(), c.got) << c.asked.width() << "x" << c.asked.height();
  }
}

TEST(MainWindowControllerTest, TheContentFillsTheWindowIsItsDelegateAndCanBeReplaced) {
  auto* welcome = new WelcomeViewControler;
  // The window takes the content over, so the test never deletes it.
  MainWindowController window(welcome);
  EXPECT_EQ(window.contentViewController(), welcome);
  EXPECT_EQ(window.delegate(), welcome);
  window.resize(1100, 780);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(welcome->geometry(), window.rect());
  testsupport::saveSnapshot(&window, QStringLiteral("MainWindowController"));

  QPointer<WelcomeViewControler> old(welcome);
  auto* next = new QWidget;
  window.setContentViewController(next);
  EXPECT_EQ(window.delegate(), next);
  // An object given to deleteLater lives until its posted event is delivered, and no event loop
  // runs here to do that. The null receiver delivers pending deletions for all objects in this
  // thread.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull()) << "the replaced content goes";
  // The new content may get its place only once further events have run, so its geometry is
  // polled.
  EXPECT_TRUE(testsupport::spinUntil([&] { return next->geometry() == window.rect(); }));

  // Closing only has to hide the window: it lives on the stack and is destroyed when the test
  // ends.
  window.closeWindow();
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
