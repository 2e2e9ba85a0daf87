// The tag filter picker on its own: its rows and radio marks, the one choice it reports, the
// "Create New Tag" request and the tag-change reports it passes on only while it shows.
#include <gtest/gtest.h>

#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <atomic>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/chatlist/SelectTagTableCellView.h"
#include "ui/chatlist/SelectTagView.h"
#include "ui/chatlist/SelectTagViewController.h"
#include "ui/foundation/CursorButton.h"

namespace {

// Tests the tag picker's cell by itself and the picker with clicks and posted notifications. Two
// helpers build the entries, and a tag object is made just for the tag type. The picker gets
// shared pointers, so the tests can read the marks it changes through their own list. Results are
// observed with signal spies and a notification observer, which are attached before the action
// they watch.
TagModelPtr entry(int type, const QString& tagName = QString(), int tagId = 0) {
  auto model = std::make_shared<TagModel>();
  model->type = type;
  if (type == TagModel::kTypeTag) {
    model->tag = std::make_shared<Tag>();
    model->tag->tag_id = tagId;
    model->tag->tag_name = tagName;
  }
  return model;
}

QList<TagModelPtr> entries() {
  // The tag "Work" with id 7 is at index 4, the row the picker test clicks. Each call builds new
  // models, so marks set in one test do not reach another.
  QList<TagModelPtr> list{entry(TagModel::kTypeAll), entry(TagModel::kTypeFriends), entry(TagModel::kTypeGroups),
                          entry(TagModel::kTypeSecretChats), entry(TagModel::kTypeTag, QStringLiteral("Work"), 7)};
  list.first()->isSelected = true;
  return list;
}

QString tr(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

TEST(SelectTagTableCellViewTest, ShowsTheEntrysNameAndMarksTheCurrentOne) {
  struct Case {
    TagModelPtr model;
    QString text;
  };
  const Case cases[] = {
      {entry(TagModel::kTypeAll), tr("All")},
      {entry(TagModel::kTypeFriends), tr("Friend")},
      {entry(TagModel::kTypeGroups), tr("title_group")},
      {entry(TagModel::kTypeSecretChats), tr("Secret Chat")},
      {entry(TagModel::kTypeTag, QStringLiteral("Family"), 3), QStringLiteral("Family")},
      {entry(99), QString()},
      {nullptr, QString()},
  };
  // One cell serves all cases, so text left behind would show: type 99 comes right after "Family"
  // and must give an empty name.
  SelectTagTableCellView cell;
  for (const Case& c : cases) {
    cell.prepareForReuse();
    cell.setTagModel(c.model);
    EXPECT_EQ(cell.tagNameText(), c.text);
    // An empty and a null QString compare equal, so the check above cannot tell them apart. This
    // one requires a non-null string even for a missing model.
    EXPECT_FALSE(cell.tagNameText().isNull());
  }
  cell.setIsCurrent(true);
  EXPECT_EQ(cell.checkImageName(), QStringLiteral("icon_login_radiobutton_on"));
  cell.prepareForReuse();
  EXPECT_FALSE(cell.isCurrent());
  EXPECT_FALSE(cell.tagModel());
  EXPECT_EQ(cell.checkImageName(), QStringLiteral("icon_sign_radiobutton_off"));
}

TEST(SelectTagViewControllerTest, ChoosingAnEntryLeavesItAloneSelectedAndReportsItOnce) {
  SelectTagViewController picker;
  picker.resize(320, 420);
  const QList<TagModelPtr> list = entries();
  picker.setArrTags(list);
  picker.show();
  // The spy must exist before the click, because it records only signals emitted after it was
  // made.
  QSignalSpy chosen(&picker, &SelectTagViewController::didSelectTag);
  QListView* table = picker.myView()->tableView();
  ASSERT_EQ(table->model()->rowCount(), 5);
  EXPECT_EQ(table->visualRect(table->model()->index(0, 0)).height(), SelectTagTableCellView::kRowHeight);

  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                    table->visualRect(table->model()->index(4, 0)).center());
  ASSERT_EQ(chosen.size(), 1);
  // Shared pointers compare by address, so the signal must carry the very entry from the list, not
  // an equal copy.
  EXPECT_EQ(chosen.at(0).at(0).value<TagModelPtr>(), list.at(4));
  int selected = 0;
  // "All" started out selected. If choosing "Work" left that mark in place, the sum would be 2.
  for (const TagModelPtr& model : list) selected += model->isSelected ? 1 : 0;
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(list.at(4)->isSelected);
  // The rows show exactly one filled mark, on the chosen entry.
  SelectTagTableCellView cell;
  // A separate cell is fed from each model's isSelected flag, so the radio image is checked
  // without reading pixels from the table.
  for (int row = 0; row < list.size(); ++row) {
    cell.prepareForReuse();
    cell.setTagModel(list.at(row));
    cell.setIsCurrent(list.at(row)->isSelected);
    EXPECT_EQ(cell.checkImageName() == SelectTagTableCellView::kRadioOnImage, row == 4) << row;
  }
  testsupport::saveSnapshot(&picker, QStringLiteral("SelectTagViewController_chosen_tag"));

  // The same entry can be chosen again after the marks were redrawn.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                    table->visualRect(table->model()->index(4, 0)).center());
  // Entry 4 is already selected, yet a second click is reported again, so the spy goes from 1 to
  // 2.
  EXPECT_EQ(chosen.size(), 2);
}

TEST(SelectTagViewControllerTest, CreateNewTagAsksTheMainWindow) {
  SelectTagViewController picker;
  picker.setArrTags(entries());
  picker.show();
  std::atomic<int> posted{0};
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto token =
      center.addObserver(foundation::kPopupCreateTagNotification, {}, nullptr, [&](const platform::Notification& n) {
        // The request carries neither a sender nor data; its name alone says what is wanted.
        EXPECT_FALSE(n.object.isValid());
        EXPECT_TRUE(n.userInfo.isEmpty());
        ++posted;
      });
  EXPECT_EQ(picker.myView()->buttonLabel()->text(), tr("Create New Tag"));
  QTest::mouseClick(picker.myView()->addTagButton(), Qt::LeftButton);
  // The observer refers to the local counter and has to go before that counter does. Nothing spins
  // before this line, so the post must be delivered by the time the click returns.
  center.removeObserver(token);
  EXPECT_EQ(posted.load(), 1);
}

TEST(SelectTagViewControllerTest, TagChangesReachTheOwnerOnlyWhileThePickerShows) {
  QWidget container;
  container.resize(320, 420);
  // The picker is a child, so it appears and disappears with the container and is deleted with it.
  auto* picker = new SelectTagViewController(&container);
  picker->setArrTags(entries());
  QSignalSpy reloads(picker, &SelectTagViewController::reloadTagList);
  auto& center = platform::NotificationCenter::defaultCenter();

  // Not on screen yet.
  center.post(foundation::kTagNameUpdateNotification);
  // Gives a queued delivery the chance to arrive; without it, a count of zero could just mean "not
  // yet".
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(reloads.size(), 0);

  container.show();
  ASSERT_TRUE(picker->observesTagChanges());
  center.post(foundation::kTagNameUpdateNotification);
  // Exactly one: the post made before the picker was shown is not delivered afterwards.
  EXPECT_TRUE(testsupport::spinUntil([&] { return reloads.size() == 1; }));

  container.hide();
  EXPECT_FALSE(picker->observesTagChanges());
  center.post(foundation::kTagNameUpdateNotification);
  ASSERT_TRUE(testsupport::drain());
  // Still 1, so hiding the parent is enough to end the observing.
  EXPECT_EQ(reloads.size(), 1);
}

}  // namespace
