// The header's settings menu built from a kind's table of rows: titles and separators in order,
// a row acts on its view only while the view lives, and the popped menu goes away once closed.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/chat/ChatHeadMenu.h"

namespace {

QList<chathead::Entry> rows(int& ran) {
  return {{QStringLiteral("Open in seperate window"), [&ran] { ran += 1; }},
          chathead::separator(),
          {QStringLiteral("Photos"), [&ran] { ran += 10; }},
          {QStringLiteral("Report"), nullptr}};
}

}  // namespace

TEST(ChatHeadMenuTest, RowsBecomeItemsInOrderWithSeparatorsAndRunTheirOwnAction) {
  int ran = 0;
  QObject owner;
  QObject view;
  const QList<QAction*> items = chathead::buildItems(rows(ran), &owner, &view);
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0]->text(), foundation::localized(QStringLiteral("Open in seperate window")));
  EXPECT_FALSE(items[0]->isSeparator());
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->text(), foundation::localized(QStringLiteral("Photos")));
  for (QAction* item : items) EXPECT_EQ(item->parent(), &owner);
  items[2]->trigger();
  EXPECT_EQ(ran, 10);
  items[0]->trigger();
  EXPECT_EQ(ran, 11);
  // A row without an action is shown and does nothing.
  items[3]->trigger();
  EXPECT_EQ(ran, 11);
}

TEST(ChatHeadMenuTest, AnItemThatOutlivesItsViewDoesNothing) {
  int ran = 0;
  QObject owner;
  auto view = std::make_unique<QObject>();
  const QList<QAction*> items = chathead::buildItems(rows(ran), &owner, view.get());
  view.reset();
  items[0]->trigger();
  items[2]->trigger();
  EXPECT_EQ(ran, 0);
}

TEST(ChatHeadMenuTest, ThePoppedMenuBelongsToTheViewAndIsDeletedOnceClosed) {
  int ran = 0;
  QWidget view;
  view.show();
  QPointer<QMenu> menu = chathead::popup(&view, rows(ran));
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->parent(), &view);
  EXPECT_EQ(menu->actions().size(), 4);
  EXPECT_TRUE(testsupport::spinUntil([&] { return menu->isVisible(); }));
  menu->actions()[2]->trigger();
  EXPECT_EQ(ran, 10);
  menu->close();
  // Closing deletes it later, as any widget with its own deletion on close.
  EXPECT_TRUE(testsupport::spinUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return menu.isNull();
  }));
}
