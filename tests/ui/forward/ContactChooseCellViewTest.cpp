/*
 * Checks the chooser's row cell, row background and section header without opening the chooser.
 * Most tests bind a record to a fresh cell and read back what it would show: initials or picture,
 * badge, key, tooltip, name offset. The others paint into a QImage and either compare pixels or
 * save a snapshot to look at. The avatar provider is shared by the cells rather than owned by one,
 * so the fixture clears it after each test.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "ChooserTestSupport.h"
#include "TestSupport.h"
#include "core/rooms/Tag.h"
#include "ui/forward/ContactChooseCellView.h"
#include "ui/forward/ContactChooseTableRowView.h"
#include "ui/foundation/SectionHeader.h"
#include "ui/foundation/StyleUtil.h"

using choosertest::group;
using choosertest::person;

namespace {

class ContactChooseCellViewTest : public ::testing::Test {
 protected:
  // The late-picture test installs a lambda that captures a local vector by reference. Left in
  // place, it would be called by cells of later tests after that vector is gone.
  void TearDown() override { ContactChooseCellView::setAvatarImageProvider({}); }
};

TEST_F(ContactChooseCellViewTest, ContactsShowInitialsOrTheirFixedPicture) {
  struct Case {
    const char* account;
    const char* display;
    // A null image means the row expects initials; otherwise the initials must be hidden and their
    // text is not compared.
    QString image;
    QString initials;
  };
  // The flag is one visible character made of two code points, four QChars in all, so taking the
  // first QChar or code point would cut it apart. An empty display name gives "U", not a letter of
  // the account name. The last two accounts take fixed pictures, and for them the display name
  // plays no part.
  const Case cases[] = {
      {"alice", "Alice", QString(), "A"},
      {"flag", "🇯🇵 Tokyo", QString(), "🇯🇵"},
      {"blank", "", QString(), "U"},
      {"@helper", "Helper", ContactChooseCellView::kOfficialImage, QString()},
      {"#secretbase_me", "", ContactChooseCellView::kPersonalImage, QString()},
  };
  for (const Case& c : cases) {
    ContactChooseCellView cell;
    cell.setData(person(c.account, c.display), true);
    EXPECT_EQ(cell.avatarImageName(), c.image) << c.account;
    EXPECT_EQ(cell.initialsShown(), c.image.isEmpty()) << c.account;
    if (cell.initialsShown()) {
      EXPECT_EQ(cell.initials(), c.initials) << c.account;
    }
    EXPECT_TRUE(cell.checked());
  }
  ContactChooseCellView cell;
  auto alice = person("alice", "Alice");
  alice->setID(42);
  cell.setContactData(alice, false);
  // The key comes from the contact's id, not from its account name.
  EXPECT_EQ(cell.key, QStringLiteral("42"));
  EXPECT_EQ(cell.toolTip(), QStringLiteral("Alice (alice)"));
  EXPECT_FALSE(cell.checked());
  // A group whose name is not known yet shows no "(null)".
  auto unnamed = group(7, QString());
  cell.setGroupData(unnamed, false);
  EXPECT_FALSE(cell.toolTip().contains(QStringLiteral("null"))) << cell.toolTip().toStdString();
}

TEST_F(ContactChooseCellViewTest, GroupBadgesFollowTypeDisbandAndFavourite) {
  struct Case {
    qint64 type;
    std::optional<qint64> disband;
    std::optional<qint64> mainGroup;
    bool favorite;
    const char* badge;
  };
  // A plain group (type 0) varies only by favourite. For type 1 a non-zero main group gives the
  // subgroup badge, while main group 0 counts the same as none. Without a main group, disband time
  // 0 means anonymous, and both a real time and a missing one mean limited. So {1, 0, 5} is a
  // subgroup, {1, 0, 0} anonymous and {1, none, none} limited.
  const Case cases[] = {
      {0, std::nullopt, std::nullopt, false, "badge_identity_avatar_group_default_17_light"},
      {0, std::nullopt, std::nullopt, true, "badge_identity_avatar_group_favorite_17_light"},
      {1, 0, 5, false, "badge_identity_avatar_subgroup_default_17_light"},
      {1, 0, 0, true, "badge_identity_avatar_anonymous_favorite_hover_17_light"},
      {1, 0, std::nullopt, false, "badge_identity_avatar_anonymous_default_17_light"},
      {1, 1700000000000, std::nullopt, false, "badge_identity_avatar_limited_default_17_light"},
      {1, std::nullopt, std::nullopt, true, "badge_identity_avatar_limited_favorite_17_light"},
  };
  for (const Case& c : cases) {
    auto info = group(9, "Team Rocket", c.type);
    info->disbandTimestamp = c.disband;
    info->mainGroupId = c.mainGroup;
    info->favorite = c.favorite;
    ContactChooseCellView cell;
    cell.setData(info, false);
    EXPECT_EQ(cell.badgeImageName(), QString::fromLatin1(c.badge)) << c.type << " " << c.favorite;
    EXPECT_EQ(cell.key, QStringLiteral("chatroom#9"));
    // Groups show two letters where contacts show one; a one-letter name such as "X" below gives
    // just that letter.
    EXPECT_EQ(cell.initials(), QStringLiteral("Te"));
  }
  auto official = group(3, "X");
  official->official_group = 1;
  ContactChooseCellView cell;
  cell.setGroupData(official, false);
  EXPECT_EQ(cell.initials(), QStringLiteral("X"));
  EXPECT_TRUE(cell.officialIconShown());
  EXPECT_EQ(cell.officialIconName(), ContactChooseCellView::kOfficialIconOther);
  EXPECT_EQ(cell.nameLeading(), ContactChooseCellView::kNameLeadingWithIcon);
  // The first argument hides the icon, which moves the name back to the plain offset. The second
  // still selects the icon's image, so the name of a hidden icon changes as well.
  cell.showOfficialIconImageView(false, true);
  EXPECT_EQ(cell.nameLeading(), ContactChooseCellView::kNameLeading);
  EXPECT_EQ(cell.officialIconName(), ContactChooseCellView::kOfficialIconService);

  auto tag = std::make_shared<Tag>();
  tag->tag_id = 4;
  tag->tag_name = QStringLiteral("Work");
  ContactChooseCellView tagCell;
  tagCell.setTagData(tag, true);
  // Contacts use the bare id, groups "chatroom#" and tags "tag#", so a contact, a group and a tag
  // with the same number keep different keys.
  EXPECT_EQ(tagCell.key, QStringLiteral("tag#4"));
  EXPECT_EQ(tagCell.avatarImageName(), ContactChooseCellView::kTagImage);
  EXPECT_EQ(tagCell.nameText(), QStringLiteral("Work"));
}

TEST_F(ContactChooseCellViewTest, ALatePictureIsAppliedOnlyToTheEntryItWasAskedFor) {
  std::vector<ContactChooseCellView::AvatarArrived> pending;
  ContactChooseCellView::setAvatarImageProvider([&](const QString&, ContactChooseCellView::AvatarArrived arrived) {
    pending.push_back(std::move(arrived));
    // A null image tells the cell that nothing is at hand yet. It shows initials until the stored
    // callback is run, which lets the test choose the order of arrival.
    return QImage();
  });
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  auto alice = person("alice");
  alice->setID(1);
  alice->photoKey = QStringLiteral("p1");
  auto bob = person("bob");
  bob->setID(2);
  bob->photoKey = QStringLiteral("p2");

  ContactChooseCellView cell;
  QStringList repaints;
  cell.avatarArrived = [&](const QString& key) { repaints << key; };
  cell.setData(alice, false);
  cell.prepareForReuse();
  cell.setData(bob, false);
  // Must hold before pending is indexed: entry 0 is Alice's request and entry 1 Bob's.
  ASSERT_EQ(pending.size(), 2u);
  pending[0](picture);  // Alice's picture: the cell shows Bob now
  EXPECT_TRUE(cell.avatarImage().isNull());
  EXPECT_TRUE(cell.initialsShown());
  pending[1](picture);
  EXPECT_FALSE(cell.avatarImage().isNull());
  EXPECT_FALSE(cell.initialsShown());
  // Only Bob's key "2" is reported; the picture that came too late for Alice caused no repaint.
  EXPECT_EQ(repaints, (QStringList{"2"}));

  // A cell gone before its picture arrives is not touched.
  {
    ContactChooseCellView gone;
    gone.setData(alice, false);
  }
  pending.back()(picture);
}

TEST_F(ContactChooseCellViewTest, RowBackgroundWashesOnlyWhileThePointerIsInside) {
  ContactChooseTableRowView row;
  row.backgroundColor = Qt::white;
  row.setContactIsSelected(true);
  // The image is left unfilled, so the white read below can only come from drawBackground.
  QImage image(10, 10, QImage::Format_ARGB32);
  QPainter painter(&image);
  row.drawBackground(&painter, image.rect());
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));  // chosen rows are not highlighted
  // The return value says whether the state changed: true on entering, false when the pointer was
  // already inside.
  EXPECT_TRUE(row.setMouseInside(true));
  EXPECT_FALSE(row.setMouseInside(true));
  row.drawBackground(&painter, image.rect());
  painter.end();
  // Together the bounds allow red values 236 to 254: a wash that is visible on white but stays
  // faint.
  EXPECT_LT(image.pixelColor(5, 5).red(), 255);
  EXPECT_GT(image.pixelColor(5, 5).red(), 235);
}

TEST_F(ContactChooseCellViewTest, RendersEveryKindOfRow) {
  auto bot = person("@helper", "Helper Bot");
  bot->official = 1;
  auto favoriteGroup = group(8, "Weekend Hikers", 0);
  favoriteGroup->favorite = true;
  auto anonymous = group(9, "مجموعة سرية للأصدقاء المقربين جدا من المدينة القديمة", 1);
  anonymous->disbandTimestamp = 0;
  auto tag = std::make_shared<Tag>();
  tag->tag_id = 2;
  tag->tag_name = QStringLiteral("Family");
  const int width = 380;
  // The height has room for exactly seven rows, so it has to grow with each paintRow call added
  // below; a further row would be painted outside the image.
  QImage image(width, ContactChooseCellView::kRowHeight * 7, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0xF9, 0xF9, 0xF9));
  QPainter painter(&image);
  int y = 0;
  // Each call builds a fresh row and cell, so nothing carries over from the row above, and then
  // moves y down by one row height.
  const auto paintRow = [&](const std::function<void(ContactChooseCellView&)>& bind, bool hovered = false) {
    ContactChooseTableRowView row;
    row.setMouseInside(hovered);
    const QRect rect(0, y, width, ContactChooseCellView::kRowHeight);
    row.drawBackground(&painter, rect);
    ContactChooseCellView cell;
    bind(cell);
    cell.paint(&painter, rect);
    y += ContactChooseCellView::kRowHeight;
  };
  paintRow([](ContactChooseCellView& c) { c.setData(person("ann", "Ann Lee"), true); });
  paintRow([&](ContactChooseCellView& c) { c.setData(bot, false); }, true);
  paintRow([](ContactChooseCellView& c) { c.setData(person("#secretbase_me", "Personal hideout"), false); });
  paintRow([&](ContactChooseCellView& c) { c.setData(favoriteGroup, true); });
  paintRow([&](ContactChooseCellView& c) { c.setData(anonymous, false); });
  paintRow([&](ContactChooseCellView& c) { c.setTagData(tag, false); });
  paintRow([](ContactChooseCellView& c) {
    c.setData(person("emoji", "🎉🎈 Party"), false);
    c.hideSelectButton(true);
  });
  // Painting has to end before the image is turned into a pixmap. The test then asserts only that
  // a snapshot came out; how the rows look is not compared with anything.
  painter.end();
  QLabel label;
  label.setPixmap(QPixmap::fromImage(image));
  label.resize(image.size());
  EXPECT_FALSE(testsupport::saveSnapshot(&label, QStringLiteral("chooser_cells")).isNull());
}

}  // namespace

// A section header shows the collapsible lists' chevron picture of its state (down while closed,
// up while open) where every collapsible list shows it; rendered in English and Thai titles.
TEST_F(ContactChooseCellViewTest, SectionHeadersShowTheCollapsibleListChevrons) {
  const int width = 380;
  const QRect rect(0, 0, width, GroupTableHeadView::kHeight);
  for (const bool collapsed : {true, false}) {
    SCOPED_TRACE(collapsed ? "collapsed" : "open");
    QImage shown(rect.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::white);
    {
      // The inner block destroys the painter, and so finishes the drawing, before the pixels are
      // read.
      QPainter painter(&shown);
      GroupTableHeadView head;
      head.headerLabel = QStringLiteral("Recent chats (4)");
      head.isCollapsed = collapsed;
      head.paint(&painter, rect);
    }
    const QRect place = sectionheader::headerChevronRect(rect);
    // Same format and white ground as the header's image, so the two can be compared pixel for
    // pixel. The match also requires that the header paints nothing but the chevron inside that
    // rectangle.
    QImage expected(place.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    {
      QPainter painter(&expected);
      painter.drawImage(QRect(QPoint(0, 0), place.size()),
                        StyleUtil::getImageByName(sectionheader::headerChevronImageName(collapsed)));
    }
    EXPECT_EQ(shown.copy(place), expected);
  }
  for (const char* title : {"Recent chats (4)", "แชทล่าสุด (4)"}) {
    QImage image(width, GroupTableHeadView::kHeight * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The open header goes on top and the collapsed one below it, at y = kHeight.
    for (const bool collapsed : {false, true}) {
      GroupTableHeadView head;
      head.headerLabel = QString::fromUtf8(title);
      head.isCollapsed = collapsed;
      head.paint(&painter, QRect(0, collapsed ? GroupTableHeadView::kHeight : 0, width, GroupTableHeadView::kHeight));
    }
    painter.end();
    QLabel label;
    label.setPixmap(QPixmap::fromImage(image));
    label.resize(image.size());
    // The file suffix is taken from the title's first letter: "R" gives "en", and any other start
    // gives "th".
    EXPECT_FALSE(testsupport::saveSnapshot(&label, QStringLiteral("chooser-section-headers-%1")
                                                       .arg(QString::fromUtf8(title).startsWith(u'R') ? "en" : "th"))
                     .isNull());
  }
}
