// The window of targets a forward did not reach: opened from the chat view with one 64-point row
// per failed contact or group showing its name in full, rows selectable by a click, refilled when
// opened again, forgotten by the chat view once closed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/forwardfail/ForwardFailListViewController.h"
#include "ui/groupmanage/rows/GroupTableCellView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

ContactPtr person(const QString& account, const QString& name) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = account;
  contact->displayName = name;
  contact->userId = 9102;
  return contact;
}

GroupInfoPtr group(qint64 id, const QString& name, qint64 members) {
  auto g = std::make_shared<GroupInfo>();
  g->groupId = id;
  g->groupName = name;
  g->memberCount = members;
  g->relation = 1;
  return g;
}

// Whether the label shows its whole text on one line inside the row.
bool shownWhole(const QLabel* label, const QWidget* row) {
  const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
  const QRect inRow(label->mapTo(row, QPoint(0, 0)), label->size());
  return label->isVisible() && label->width() >= needed && row->rect().contains(inRow);
}

TEST(ForwardFailListTest, TheChatOpensOneRowPerFailedTargetWithItsName) {
  BundleEx::setLanguage(QStringLiteral("en"));
  BaseMessageViewController chat;
  const QList<choose::Entry> failed{person(QStringLiteral("bob"), QStringLiteral("Bob Baker")),
                                    group(96, QStringLiteral("Book club"), 3),
                                    group(97, QStringLiteral("Weekend trip to the lake house"), 12)};
  ForwardFailListViewController::showInChat(chat, failed);

  CustomTittleWindowController* window = chat.forwardFailListWindowController;
  ForwardFailListViewController* list = chat.forwardFailListViewController;
  ASSERT_TRUE(window && list);
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return window->isVisible() && list->rowView(2) && list->rowView(2)->isVisible(); }));
  EXPECT_EQ(window->titleStr(), foundation::localized(QString::fromLatin1(ForwardFailListViewController::kTitleKey)));
  EXPECT_EQ(window->contentViewController(), list);

  const QStringList names{QStringLiteral("Bob Baker"), QStringLiteral("Book club (3)"),
                          QStringLiteral("Weekend trip to the lake house (12)")};
  ASSERT_EQ(list->numberOfRows(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    QWidget* row = list->rowView(i);
    grouprows::GroupTableCellView* cell = list->cellView(i);
    ASSERT_TRUE(row && cell);
    EXPECT_EQ(list->heightOfRow(i), 64);
    EXPECT_EQ(row->height(), 64);
    EXPECT_EQ(cell->geometry(), row->rect());
    EXPECT_EQ(cell->nameLabel->text(), names[i]);
    EXPECT_TRUE(shownWhole(cell->nameLabel, row)) << cell->nameLabel->width();
    EXPECT_FALSE(cell->selected);
    EXPECT_EQ(row->y(), i * 64);
  }
  // A person has no group badge; groups keep theirs.
  EXPECT_TRUE(list->cellView(0)->groupImageView->isHidden());
  EXPECT_EQ(list->cellView(0)->initials(), QStringLiteral("B"));
  EXPECT_FALSE(list->cellView(1)->groupImageView->isHidden());
  EXPECT_EQ(list->cellView(1)->badgeImageName(), QStringLiteral("badge_identity_avatar_group_default_17_light"));
  // Every row shows without scrolling.
  EXPECT_GE(list->tableView()->viewport()->height(), 3 * 64);

  QTest::mouseClick(list->cellView(1), Qt::LeftButton, {}, QPoint(100, 32));
  EXPECT_EQ(list->selectedRow(), 1);

  const QImage picture = window->grab().toImage();
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(DNMR_SNAPSHOT_DIR)));
  EXPECT_TRUE(picture.save(QStringLiteral(DNMR_SNAPSHOT_DIR "/forward_fail_list.png")));

  // Opened again by a later forward: the same window with the new list.
  ForwardFailListViewController::showInChat(chat, {group(98, QStringLiteral("Climbing"), 4)});
  EXPECT_EQ(chat.forwardFailListWindowController.data(), window);
  ASSERT_EQ(list->numberOfRows(), 1);
  EXPECT_EQ(list->cellView(0)->nameLabel->text(), QStringLiteral("Climbing (4)"));
  EXPECT_EQ(list->selectedRow(), -1);

  window->closeWindow();
  EXPECT_FALSE(chat.forwardFailListWindowController);
  EXPECT_FALSE(chat.forwardFailListViewController);
}

}  // namespace
