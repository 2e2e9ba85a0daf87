// The painting delegate in a real list view: rows filled from the item roles, hover and
// selection backgrounds, edit mode check boxes, late avatars drawn only into their own row, and
// snapshots of painted rows.
#include <QListView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "ChatTableCellSupport.h"
#include "ui/chatlist/ChatListItemDelegate.h"
#include "ui/chatlist/ChatListRoles.h"
#include "ui/foundation/StyleUtil.h"

using namespace rowtest;

namespace {

// The row travels as a QVariant under kChatListRowRole. The checked role is set only when the
// caller passes a value, so an item made without one carries no checked state at all rather than
// false. Nothing owns the returned item until appendRow hands it to the model.
QStandardItem* item(const chatlist::ChatListRow& row, std::optional<bool> checked = std::nullopt) {
  auto* it = new QStandardItem;
  it->setData(QVariant::fromValue(row), chatlist::kChatListRowRole);
  if (checked) it->setData(*checked, chatlist::kChatListCheckedRole);
  return it;
}

// The delegate paints through one shared cell view. fill(index) loads a row into it and returns
// it, so a later cellView() call reads whichever row was filled or painted last. Tests must
// therefore read a row's values before the next fill or render.
class ChatTableCellDelegateTest : public RowTest {
 protected:
  void SetUp() override {
    RowTest::SetUp();
    view = std::make_unique<QListView>();
    view->setModel(&model);
    view->setItemDelegate(&delegate);
    // Without tracking, moves would be reported only while a button is held, and the hover test
    // moves the pointer without pressing one.
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    // With 64 high rows this gives 4 * 64 + 8 = 264, enough for the four sample rows to be painted
    // without scrolling.
    view->resize(360, 4 * ChatTableCellView::kRowHeight + 8);
    names.names.insert(QStringLiteral("bob"), QStringLiteral("Bob"));
    delegate.setDisplayNameDelegate(&names);
  }
  // The view owns neither its model nor its delegate. Dropping it first means that no paint can
  // reach them while the base fixture is being torn down.
  void TearDown() override {
    view.reset();
    RowTest::TearDown();
  }

  // Tests address these rows by index, so their order matters: 0 is a favourite contact with three
  // unread messages, 1 an official group, 2 a muted contact and 3 a tag with expired messages.
  void addSampleRows() {
    ContactPtr ann = contact(1, QStringLiteral("ann"), QStringLiteral("Ann Archer"));
    ann->favorite = true;
    ChatPtr last = chat(0, QStringLiteral("ann"), json({{"msg", QStringLiteral("See you at the station")}}));
    last->server_time = 1'701'100'000;
    model.appendRow(item(room(ann, last, 3)));

    GroupInfoPtr crew = group(2, QStringLiteral("Night Crew"), groupChat(2, QStringLiteral("bob")));
    crew->lastMessage->server_time = 1'701'000'000;
    crew->official_group = 1;
    crew->badge = 128;
    model.appendRow(item(crew));

    ContactPtr cal = contact(3, QStringLiteral("cal"), QStringLiteral("Cal Muted"));
    cal->mute = true;
    model.appendRow(item(room(cal, chat(1, kLogin, QStringLiteral("01:02"), 4))));

    auto list = std::make_shared<Tag>();
    list->tag_id = 4;
    list->tag_name = QStringLiteral("Family");
    list->member_count = 6;
    list->haveExpiredMessages = true;
    model.appendRow(item(list));
  }

  // Paints at once instead of waiting for a paint event. The image has the viewport's size and
  // origin, so rectangles from visualRect address its pixels directly. Painting also refills the
  // shared cell view.
  QImage render() {
    QImage image(view->viewport()->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view->viewport()->render(&image);
    return image;
  }

  // The leading edge is read from the shared cell view because it moves with the select mode: 10
  // normally, 60 while check boxes are shown.
  QPoint avatarCentre(int row) const {
    const QRect r = view->visualRect(model.index(row, 0));
    return QPoint(r.left() + delegate.cellView().avatarLeading() + ChatTableCellView::kAvatarSize / 2,
                  r.top() + 10 + ChatTableCellView::kAvatarSize / 2);
  }

  QStandardItemModel model;
  ChatListItemDelegate delegate;
  NameTable names;
  // Declared last, so it is also destroyed before the model and the delegate it points to.
  std::unique_ptr<QListView> view;
};

TEST_F(ChatTableCellDelegateTest, RowsAreSixtyFourHighAndFilledFromTheRowRole) {
  addSampleRows();
  EXPECT_EQ(delegate.sizeHint(QStyleOptionViewItem(), model.index(0, 0)).height(), 64);
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  EXPECT_EQ(view->visualRect(model.index(1, 0)).height(), 64);

  // Each fill replaces the previous row, so the cellView() checks after it belong to that same
  // row: badge "3" is Ann's, while the "Bob : " preview and the official icon are the group's.
  EXPECT_EQ(delegate.fill(model.index(0, 0)).nameText(), QStringLiteral("Ann Archer"));
  EXPECT_EQ(delegate.cellView().badgeText(), QStringLiteral("3"));
  EXPECT_EQ(delegate.fill(model.index(1, 0)).nameText(), QStringLiteral("Night Crew (5)"));
  EXPECT_EQ(delegate.cellView().lastMessageText(), QStringLiteral("Bob : ") + tr("photo_message"));
  EXPECT_FALSE(delegate.cellView().isOfficialIconHidden());
  EXPECT_FALSE(delegate.fill(model.index(2, 0)).isMuteHidden());
  EXPECT_EQ(delegate.fill(model.index(3, 0)).badgeText(), QStringLiteral("!"));

  const QImage image = render();
  // The flat row colour beside the text of an unselected row (the pointer of the offscreen
  // screen rests at the top left, over the first row).
  const QRect second = view->visualRect(model.index(1, 0));
  EXPECT_EQ(image.pixelColor(second.right() - 2, second.bottom() - 2),
            StyleUtil::colorWithHex(QStringLiteral("fafafa")));
  // The group's initials disc in its colour.
  EXPECT_EQ(image.pixelColor(avatarCentre(1) + QPoint(-14, 0)), StyleUtil::getAvatarBGColor(2));
  testsupport::saveSnapshot(view.get(), QStringLiteral("ChatTableCellView_rows"));

  // The row painted before leaves nothing behind: an item without a row shows an empty row.
  model.appendRow(new QStandardItem);
  EXPECT_EQ(delegate.fill(model.index(4, 0)).nameText(), QString());
  EXPECT_EQ(delegate.cellView().key(), QString());
}

TEST_F(ChatTableCellDelegateTest, SelectedAndHoveredRowsTakeTheirBackgrounds) {
  addSampleRows();
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  view->setCurrentIndex(model.index(0, 0));
  const QRect selected = view->visualRect(model.index(0, 0));
  const QRect hovered = view->visualRect(model.index(2, 0));
  QTest::mouseMove(view->viewport(), hovered.center());
  // Hover reaches the view through the event loop, so the row is rendered again and again until
  // its corner pixel, clear of the text, takes the hover colour.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    const QImage image = render();
    return image.pixelColor(hovered.right() - 2, hovered.bottom() - 2) ==
           StyleUtil::colorWithHex(QStringLiteral("F0F1F7"));
  }));
  const QImage image = render();
  EXPECT_EQ(image.pixelColor(selected.right() - 2, selected.bottom() - 2),
            StyleUtil::colorWithHex(QStringLiteral("e6e9f2")));
  // Row 1 lies between the selected and the hovered row and must keep the plain colour, which
  // shows that neither background spills over or stays behind in the shared cell.
  const QRect plain = view->visualRect(model.index(1, 0));
  EXPECT_EQ(image.pixelColor(plain.right() - 2, plain.bottom() - 2), StyleUtil::colorWithHex(QStringLiteral("fafafa")));
  testsupport::saveSnapshot(view.get(), QStringLiteral("ChatTableCellView_selectedHover"));
}

TEST_F(ChatTableCellDelegateTest, EditModeShowsCheckBoxesFromTheCheckedRole) {
  model.appendRow(item(room(contact(1, "ann", "Ann Archer"), chat(0, "ann", json({{"msg", "hi"}}))), true));
  model.appendRow(item(room(contact(2, "ben", "Ben Baker"), chat(0, "ben", json({{"msg", "yo"}}))), false));
  model.appendRow(item(group(3, QStringLiteral("Crew")), true));
  delegate.setSelectMode(true);
  EXPECT_EQ(delegate.fill(model.index(0, 0)).checkBoxImageName(), QStringLiteral("button_control_checkbox_on"));
  EXPECT_FALSE(delegate.cellView().isCheckBoxHidden());
  // The avatar moves 50 to the right, from 10 to 60, to make room for the box.
  EXPECT_EQ(delegate.cellView().avatarLeading(), 60);
  EXPECT_EQ(delegate.fill(model.index(1, 0)).checkBoxImageName(), QStringLiteral("button_control_checkbox_off"));
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  const QImage image = render();
  // The ticked box is drawn in its fill colour, the empty one in white.
  const QRect first = view->visualRect(model.index(0, 0));
  // Both rows are sampled at the same offset inside the box, and only a difference is required,
  // not particular colours.
  const QRect second = view->visualRect(model.index(1, 0));
  EXPECT_NE(image.pixelColor(first.left() + 34, first.top() + 26),
            image.pixelColor(second.left() + 34, second.top() + 26));
  testsupport::saveSnapshot(view.get(), QStringLiteral("ChatTableCellView_editMode"));

  // The item still has its checked role set to true, so the box disappears because of the mode
  // alone.
  delegate.setSelectMode(false);
  EXPECT_TRUE(delegate.fill(model.index(0, 0)).isCheckBoxHidden());
  EXPECT_EQ(delegate.cellView().avatarLeading(), 10);
}

TEST_F(ChatTableCellDelegateTest, ALateAvatarIsDrawnIntoItsOwnRowOnly) {
  QHash<QString, ChatTableCellView::AvatarArrived> pending;
  QHash<QString, QImage> loaded;
  // Answers a loaded picture at once. Otherwise it returns a null image and keeps the callback of
  // the first request for a key, since each further paint of the row may ask again.
  ChatTableCellView::setAvatarImageProvider([&](const QString& key, ChatTableCellView::AvatarArrived arrived) {
    if (loaded.contains(key)) return loaded.value(key);
    if (!pending.contains(key)) pending.insert(key, std::move(arrived));
    return QImage();
  });
  ContactPtr ann = contact(1, QStringLiteral("ann"), QStringLiteral("Ann Archer"));
  ann->photoKey = QStringLiteral("photo-ann");
  ContactPtr ben = contact(2, QStringLiteral("ben"), QStringLiteral("Ben Baker"));
  ben->photoKey = QStringLiteral("photo-ben");
  model.appendRow(item(room(ann)));
  model.appendRow(item(room(ben)));
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  // Painting is what requests a picture, so the callback exists only after the first paint.
  ASSERT_TRUE(testsupport::spinUntil([&] { return pending.contains(QStringLiteral("photo-ann")); }));
  render();

  // Ann's picture comes while the shared row object shows Ben (the last row painted).
  QSignalSpy arrived(&delegate, &ChatListItemDelegate::avatarArrived);
  QImage red(10, 10, QImage::Format_ARGB32);
  red.fill(Qt::red);
  // Stored before the callback runs, so that a repaint asking for the key again finds the picture.
  loaded.insert(QStringLiteral("photo-ann"), red);
  delegate.fill(model.index(1, 0));
  pending.take(QStringLiteral("photo-ann"))(red);
  ASSERT_EQ(arrived.count(), 1);
  // The arrival is announced by one signal, and the shared cell, now filled with Ben, keeps his
  // initials.
  EXPECT_TRUE(delegate.cellView().avatarImage().isNull());
  EXPECT_EQ(delegate.cellView().initialsText(), QStringLiteral("B"));

  // This repaint fetches Ann's picture through the provider again and draws it in row 0, while
  // Ben's disc keeps the colour of his account name.
  const QImage image = render();
  EXPECT_EQ(image.pixelColor(avatarCentre(0)), QColor(Qt::red));
  EXPECT_NE(image.pixelColor(avatarCentre(1)), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(avatarCentre(1) + QPoint(-14, 0)), StyleUtil::getAvatarBGColorByAccountName("ben"));
}

}  // namespace
