// How the tag windows draw their rows and controls: member photos or initials, the hover wash,
// the own row without a remove button, the clear and cancel buttons of the fields, the rename's
// progress indicator; and both windows rendered in English, Burmese and Thai.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "TagViewsTestSupport.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/ProgressIndicatorView.h"
#include "ui/tags/ContactTagCollectionViewItem.h"
#include "ui/tags/EditTagViewController.h"
#include "ui/tags/TagMemberTable.h"

namespace {

using tagtest::kAlice;

const QColor kPhotoColor(220, 30, 40);

class TagWindowLookTest : public tagtest::TagViewsTest {
 protected:
  void SetUp() override {
    tagtest::TagViewsTest::SetUp();
    // As the program wires the chooser rows: the loader's in-memory row pictures.
    ContactChooseCellView::setAvatarImageProvider([](const QString& key, ContactChooseCellView::AvatarArrived arrived) {
      return filetransfer::AvatarLoader::instance().rowAvatarImage(key, std::move(arrived));
    });
    QImage photo(80, 80, QImage::Format_ARGB32);
    photo.fill(kPhotoColor);
    DNMRMediaFileManager::instance().storeImage(photo, QStringLiteral("photo-carol"));
  }
  void TearDown() override {
    ContactChooseCellView::setAvatarImageProvider({});
    DNMRMediaFileManager::instance().removeImageForKey(QStringLiteral("photo-carol"));
    tagtest::TagViewsTest::TearDown();
  }

  // carol with a photo, dave without, and the group "Team".
  static void storeMembers() {
    storeContact("carol", 31);
    storeContact("dave", 32);
    exec(QStringLiteral("UPDATE Contact SET photo_key = 'photo-carol' WHERE account_name = 'carol'"));
    exec(
        QStringLiteral("INSERT INTO GroupInfo (id, group_name, type, relation, member_count) VALUES (77, 'Team', 0, "
                       "1, 3)"));
  }

  // A point inside the avatar disc of a member row, clear of its initials.
  static QPoint avatarPoint(TagMemberTable* table, int row) {
    GroupMemberCellView cell;
    table->bindCell(cell, row);
    const QRect avatar = cell.avatarRect(table->rowRect(row));
    return QPoint(avatar.left() + 6, avatar.center().y());
  }
  // The colour on screen at a point of a widget: the window drawn with everything under it.
  static QColor pixel(QWidget* widget, const QPoint& at) {
    return widget->window()->grab().toImage().pixelColor(widget->mapTo(widget->window(), at));
  }
  static int rowOf(const CreateTagViewController& view, const QString& name) {
    return static_cast<int>(tagtest::pickerRows(view).indexOf(name));
  }
  // The hovered row's top right corner is darker than the same corner of another row.
  static void expectHoverWash(QAbstractItemView* list, const QRect& hovered, const QRect& other) {
    // Through the other row first, so that the pointer surely moves onto the hovered one.
    QTest::mouseMove(list->viewport(), other.center());
    ASSERT_FALSE(QApplication::activeModalWidget()) << "a modal window takes the pointer";
    QTest::mouseMove(list->viewport(), hovered.center());
    const QPoint a(hovered.right() - 3, hovered.top() + 3);
    const QPoint b(other.right() - 3, other.top() + 3);
    ASSERT_TRUE(testsupport::spinUntil([&] { return pixel(list->viewport(), a) != pixel(list->viewport(), b); }, 3000));
    EXPECT_LT(pixel(list->viewport(), a).lightness(), pixel(list->viewport(), b).lightness());
  }
};

TEST_F(TagWindowLookTest, TheCreationWindowDrawsAvatarsHoverAndFieldButtons) {
  storeMembers();
  CreateTagViewController view;
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  tagtest::waitLoaded(view);
  TagPickerList* picker = view.contactListTableView();
  const int carol = rowOf(view, "carol display[ ]");
  const int dave = rowOf(view, "dave display[ ]");
  const int team = rowOf(view, "Team[ ]");
  ASSERT_GE(carol, 0);
  ASSERT_GE(dave, 0);
  ASSERT_GE(team, 0);
  {
    ContactChooseCellView cell;
    picker->bindCell(cell, carol);
    EXPECT_FALSE(cell.avatarImage().isNull());
    picker->bindCell(cell, dave);
    EXPECT_TRUE(cell.avatarImage().isNull());
    EXPECT_TRUE(cell.initialsShown());
    EXPECT_EQ(cell.initials(), "d");
  }
  expectHoverWash(picker, picker->rowRect(dave), picker->rowRect(carol));
  // Section headers sit on the list's own colour, not on a window grey.
  EXPECT_EQ(pixel(picker->viewport(), QPoint(picker->width() / 2, picker->rowRect(0).center().y())),
            StyleUtil::colorWithHex(QStringLiteral("fafafa")));

  view.tableViewDidClickRow(carol);
  view.tableViewDidClickRow(team);
  view.tableViewDidClickRow(dave);
  TagMemberTable* chosen = view.selectedContactsListTableView();
  ASSERT_EQ(chosen->numberOfRowsShown(), 3);
  EXPECT_EQ(chosen->rowRect(0).height(), 64);
  // The photo, the group's initials on its colour, a person's initials on theirs.
  EXPECT_EQ(pixel(chosen->viewport(), avatarPoint(chosen, 0)), kPhotoColor);
  EXPECT_EQ(pixel(chosen->viewport(), avatarPoint(chosen, 1)), StyleUtil::getAvatarBGColor(77));
  EXPECT_EQ(pixel(chosen->viewport(), avatarPoint(chosen, 2)), StyleUtil::getAvatarBGColorByAccountName("dave"));
  {
    GroupMemberCellView cell;
    chosen->bindCell(cell, 1);
    EXPECT_FALSE(cell.deleteBtnHidden());
  }
  expectHoverWash(chosen, chosen->rowRect(1), chosen->rowRect(0));
  // The group's remove button takes it out of the chosen members.
  QTest::mouseClick(chosen->viewport(), Qt::LeftButton, {},
                    GroupMemberCellView().deleteBtnRect(chosen->rowRect(1)).center());
  ASSERT_EQ(chosen->numberOfRowsShown(), 2);
  EXPECT_EQ(tagtest::pickerRows(view).at(team), "Team[ ]");

  // The name's clear button shows only with a name.
  EXPECT_TRUE(view.clearGroupNameBtn()->isHidden());
  view.groupNameTextField()->setFocus();
  QTest::keyClicks(view.groupNameTextField(), "Fa");
  EXPECT_FALSE(view.clearGroupNameBtn()->isHidden());
  testsupport::saveSnapshot(&view, QStringLiteral("tag-create-window-chosen"));
  QTest::mouseClick(view.clearGroupNameBtn(), Qt::LeftButton);
  EXPECT_EQ(view.groupNameTextField()->text(), "");
  EXPECT_EQ(view.groupNameCountLabel()->text(), "0/30");
  EXPECT_TRUE(view.clearGroupNameBtn()->isHidden());

  // The search's cancel button shows only while searching and ends the search.
  EXPECT_TRUE(view.cancelSearchBtn()->isHidden());
  QTest::keyClicks(view.searchTextField(), "dav");
  EXPECT_FALSE(view.cancelSearchBtn()->isHidden());
  EXPECT_EQ(tagtest::pickerRows(view), QStringList{"dave display[x]"});
  QTest::mouseClick(view.cancelSearchBtn(), Qt::LeftButton);
  EXPECT_EQ(view.searchTextField()->text(), "");
  EXPECT_TRUE(view.cancelSearchBtn()->isHidden());
  EXPECT_GT(tagtest::pickerRows(view).size(), 1);
}

TEST_F(TagWindowLookTest, TheEditingWindowDrawsMembersAndTheRenameInProgress) {
  const int id = serviceTag("Family");
  storeMembers();
  const qint64 ownId = LoginManager::instance().user_id();
  storeContact(kAlice, static_cast<int>(ownId));
  storeTag(id, "Family", 4);
  storeMember(id, 31, 1);
  storeMember(id, static_cast<int>(ownId), 1);
  storeMember(id, 77, 2);
  storeMember(id, 32, 1);
  auto tag = std::make_shared<Tag>();
  tag->tag_id = id;
  tag->tag_name = "Family";
  tag->member_count = 4;
  EditTagViewController view;
  int loads = 0;
  view.membersLoaded = [&] { ++loads; };
  view.setSelectTag(tag);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  ASSERT_TRUE(testsupport::spinUntil([&] { return loads > 0; }, 10000));
  TagMemberTable* table = view.tableView();
  ASSERT_EQ(table->numberOfRowsShown(), 4);
  EXPECT_EQ(table->rowRect(0).height(), 60);

  // Rows: carol's photo, the own row without a remove button, the group with the pointing hand.
  const auto rowNamed = [&](const QString& name) {
    for (int row = 0; row < table->numberOfRowsShown(); ++row)
      if (tags::memberSearchKey(*table->memberAt(row)) == name) return row;
    return -1;
  };
  struct Row {
    QString name;
    bool removeShown;
    Qt::CursorShape cursor;
    QColor avatar;
  };
  const Row rows[] = {
      {"carol display", true, Qt::ArrowCursor, kPhotoColor},
      {"alice display", false, Qt::ArrowCursor, StyleUtil::getAvatarBGColorByAccountName(kAlice)},
      {"Team", true, Qt::PointingHandCursor, StyleUtil::getAvatarBGColor(77)},
      {"dave display", true, Qt::ArrowCursor, StyleUtil::getAvatarBGColorByAccountName("dave")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name.toStdString());
    const int row = rowNamed(r.name);
    ASSERT_GE(row, 0);
    GroupMemberCellView cell;
    table->bindCell(cell, row);
    EXPECT_EQ(cell.type, 1);
    EXPECT_EQ(!cell.deleteBtnHidden(), r.removeShown);
    EXPECT_EQ(table->cursorAt(table->rowRect(row).center()), r.cursor);
    EXPECT_EQ(pixel(table->viewport(), avatarPoint(table, row)), r.avatar);
  }
  expectHoverWash(table, table->rowRect(3), table->rowRect(0));
  // The pen is the named picture, not a character.
  EXPECT_TRUE(view.editGroupNameBtn()->text().isEmpty());
  EXPECT_FALSE(view.editGroupNameBtn()->icon().isNull());

  // The search's cancel button shows while searching and ends the search.
  EXPECT_TRUE(view.cancelSearchBtn()->isHidden());
  view.searchTextField()->setText("Tea");
  EXPECT_FALSE(view.cancelSearchBtn()->isHidden());
  EXPECT_EQ(table->numberOfRowsShown(), 1);
  QTest::mouseClick(view.cancelSearchBtn(), Qt::LeftButton);
  EXPECT_TRUE(view.cancelSearchBtn()->isHidden());
  EXPECT_EQ(table->numberOfRowsShown(), 4);

  // The progress indicator runs from the confirm until the reply.
  view.editGroupNameBtnAction();
  EXPECT_FALSE(view.groupNameContentView()->isHidden());
  EXPECT_TRUE(view.editGroupNameBtn()->isHidden());
  EXPECT_TRUE(view.editGroupNameProgress()->isHidden());
  view.groupNameTextField()->setText("Kin");
  testsupport::saveSnapshot(&view, QStringLiteral("tag-edit-window-renaming"));
  view.editGroupNameConfirmBtnAction();
  EXPECT_FALSE(view.editGroupNameProgress()->isHidden());
  EXPECT_TRUE(view.editGroupNameProgress()->isAnimating());
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.groupNameLabel()->text() == "Kin"; }, 15000));
  EXPECT_TRUE(view.editGroupNameProgress()->isHidden());
  EXPECT_FALSE(view.editGroupNameProgress()->isAnimating());
}

// Texts that are longer in other languages still fit their controls.
TEST_F(TagWindowLookTest, BothWindowsRenderedInThreeLanguages) {
  storeMembers();
  storeTag(5, "Family", 1);
  storeMember(5, 31, 1);
  auto tag = std::make_shared<Tag>();
  tag->tag_id = 5;
  tag->tag_name = "Family";
  tag->member_count = 1;
  for (const QString& code : {QStringLiteral("en"), QStringLiteral("my"), QStringLiteral("th")}) {
    SCOPED_TRACE(code.toStdString());
    BundleEx::setLanguage(code);
    {
      CreateTagViewController create;
      create.show();
      tagtest::waitLoaded(create);
      create.tableViewDidClickRow(rowOf(create, "carol display[ ]"));
      EXPECT_EQ(create.groupNameTextField()->placeholderText(), foundation::localized(QStringLiteral("Tag Name")));
      testsupport::saveSnapshot(&create, QStringLiteral("tag-create-window-") + code);
      EditTagViewController edit;
      int loads = 0;
      edit.membersLoaded = [&] { ++loads; };
      edit.setSelectTag(tag);
      edit.show();
      ASSERT_TRUE(testsupport::spinUntil([&] { return loads > 0; }, 10000));
      // The buttons' titles fit them.
      for (BVStyleButton* button : {edit.addBtn(), edit.chatBtn(), create.cancelBtn(), create.createBtn()}) {
        ASSERT_TRUE(button->attributedTitle());
        const QFontMetrics metrics(button->attributedTitle()->font.value_or(button->font()));
        EXPECT_LE(metrics.horizontalAdvance(button->title()) + 24, button->width()) << button->title().toStdString();
      }
      testsupport::saveSnapshot(&edit, QStringLiteral("tag-edit-window-") + code);

      // The tag list with the tag open, and chips of the profile.
      TagListViewController list;
      list.resize(320, 420);
      list.show();
      loadAndWait(list);
      click(list.tableView(), 0);
      testsupport::saveSnapshot(&list, QStringLiteral("tag-list-") + code);
      QWidget chips;
      chips.resize(400, 40);
      int x = 0;
      for (const QString& name : {foundation::localized(QStringLiteral("Create New Tag")), QStringLiteral("Family"),
                                  QStringLiteral("A long tag name that goes on")}) {
        auto* chip = new ContactTagCollectionViewItem(&chips);
        chip->setTagName(name);
        chip->move(x, 4);
        x += chip->width() + 8;
      }
      chips.show();
      testsupport::saveSnapshot(&chips, QStringLiteral("tag-chips-") + code);
    }
    BundleEx::setLanguage(QStringLiteral("en"));
  }
}

TEST(TagChipLookTest, ALongNameEndsInAnEllipsisWithinTheChip) {
  ContactTagCollectionViewItem chip;
  const QString name = QStringLiteral("A long tag name that goes on");
  chip.setTagName(name);
  EXPECT_LE(chip.width(), 156);
  EXPECT_TRUE(chip.tagLabel()->text().endsWith(QChar(0x2026)));
  EXPECT_LE(chip.tagLabel()->fontMetrics().horizontalAdvance(chip.tagLabel()->text()),
            chip.width() - ContactTagCollectionViewItem::kChrome);
  EXPECT_EQ(chip.toolTip(), name);
  chip.setTagName(QStringLiteral("Family"));
  EXPECT_EQ(chip.tagLabel()->text(), "Family");
}

}  // namespace
