// The contact row cell: its name, second line, badge and avatar for contacts, groups and tags,
// the mention mode, reuse and pictures that arrive late.
#include <gtest/gtest.h>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/Deployment.h"
#include "ui/contacts/ContactTableCellView.h"

namespace {

// The display name differs from the account name, "ann" against "ann-display", so a check can tell
// which of the two the cell used. Tests with several contacts pass their own ids, since the id is
// the cell's key.
ContactPtr person(const QString& name, qint64 id = 1) {
  auto c = std::make_shared<Contact>();
  c->accountName = name;
  c->displayName = name + QStringLiteral("-display");
  c->setID(id);
  return c;
}

QString tr(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

class ContactCell : public ::testing::Test {
 protected:
  // The provider is shared by all cells, and a test may install one that refers to its own local
  // variables, so it must not outlive that test.
  void TearDown() override { ContactTableCellView::setAvatarImageProvider({}); }
  ContactTableCellView cell;
};

// Goes through the second line by priority: the note while there is one, then the status, then no
// line at all. The same contact is changed and set again, with prepareForReuse in between as when
// a table reuses a cell.
TEST_F(ContactCell, SecondLinePrefersTheNoteThenTheStatus) {
  auto c = person(QStringLiteral("ann"));
  c->remark = QStringLiteral("met at\nthe fair");
  c->status_message = QStringLiteral("busy");
  cell.setData(ContactTableCellView::Record(c));
  // The line break in the note becomes a space, so the text stays on one line.
  EXPECT_EQ(cell.statusLine().text, QStringLiteral("met at the fair"));
  EXPECT_FALSE(cell.remarkIconHidden());
  // With a second line the name moves to the upper label and the label used for a lone name hides.
  // Further down, with neither note nor status, it comes back.
  EXPECT_TRUE(cell.nameLabelHidden());
  EXPECT_FALSE(cell.topNameLabelHidden());
  // No badge: the name leading 8, the note line 8 + 20 + 8.
  EXPECT_EQ(cell.statusMessageLeading(), 36);

  cell.prepareForReuse();
  c->remark.clear();
  cell.setData(ContactTableCellView::Record(c));
  EXPECT_EQ(cell.statusLine().text, QStringLiteral("busy"));
  // The icon belongs to the note alone, so a status shown in the same place goes without it.
  EXPECT_TRUE(cell.remarkIconHidden());

  cell.prepareForReuse();
  c->status_message.clear();
  cell.setData(ContactTableCellView::Record(c));
  EXPECT_FALSE(cell.nameLabelHidden());
  EXPECT_TRUE(cell.statusLabelHidden());
  EXPECT_EQ(cell.nameText(), QStringLiteral("ann-display"));
  // A contact's key is its bare id, while groups and tags put a prefix before theirs, so contact 7
  // and group 7 keep different keys.
  EXPECT_EQ(cell.key(), QStringLiteral("1"));
  EXPECT_EQ(cell.initialsText(), QStringLiteral("a"));
}

TEST_F(ContactCell, ADeletedAccountNamesItselfSoButItsTooltipDoesNot) {
  auto c = person(QStringLiteral("gone"));
  c->isDelete = true;
  cell.setData(ContactTableCellView::Record(c));
  EXPECT_EQ(cell.nameText(), QStringLiteral("gone-display (%1)").arg(tr("Deleted Account")));
  // The suffix is added for the label only; the tooltip keeps the plain display name.
  EXPECT_EQ(cell.toolTip(), QStringLiteral("gone-display"));
  EXPECT_EQ(cell.avatarImageName(), QString::fromLatin1(Contact::kDeletedAvatarImageName));
}

TEST_F(ContactCell, MatchingTagsShowWhileSearching) {
  auto c = person(QStringLiteral("tagged"));
  c->tagNames = {QStringLiteral("Family"), QStringLiteral("Work")};
  c->remark = QStringLiteral("note");
  // The search text is set before the record, so it is known when the second line is put together.
  cell.setSearchText(QStringLiteral("FAM"));
  cell.setData(ContactTableCellView::Record(c));
  const QString prefix = tr("Tag") + QStringLiteral(": ");
  // "FAM" finds "Family" regardless of case, and "Work" is left out because it does not match.
  // While a tag matches, the tag line takes the place of the note.
  EXPECT_EQ(cell.statusLine().text, prefix + QStringLiteral("Family"));
  // One run is the prefix and the other the match, which has its own colour. The match starts
  // where the prefix ends, so with "Tag: " it would start at 5.
  ASSERT_EQ(cell.statusLine().runs.size(), 2);
  EXPECT_EQ(cell.statusLine().runs[1].start, prefix.size());
  EXPECT_EQ(cell.statusLine().runs[1].color.name(), QStringLiteral("#00d790"));
  EXPECT_TRUE(cell.remarkIconHidden());

  // No tag matches: the note line as usual.
  cell.prepareForReuse();
  cell.setSearchText(QStringLiteral("zzz"));
  cell.setData(ContactTableCellView::Record(c));
  EXPECT_EQ(cell.statusLine().text, QStringLiteral("note"));
}

TEST_F(ContactCell, GroupAndTagRows) {
  auto g = std::make_shared<GroupInfo>();
  g->groupId = 7;
  g->groupName = QStringLiteral("X");
  g->memberCount = 1;
  g->relation = 0;  // not joined: the count leaves the account out
  g->official_group = 1;
  cell.setData(ContactTableCellView::Record(g));
  // One member and an account that has not joined: 1 - 1 = 0. The tag below shows its count of 5
  // unchanged.
  EXPECT_EQ(cell.nameText(), QStringLiteral("X (0)"));
  EXPECT_EQ(cell.key(), QStringLiteral("chatroom#7"));
  EXPECT_EQ(cell.initialsText(), QStringLiteral("X"));
  EXPECT_FALSE(cell.officialIconHidden());
  EXPECT_EQ(cell.officialIconImageName(), ContactTableCellView::kOfficialImage);
  // The badge moves the name from 8 to 24, so a row without one must get its 8 back when the cell
  // is reused.
  EXPECT_EQ(cell.nameLabelConstraints(), 24);

  cell.prepareForReuse();
  g->groupName = QStringLiteral("Hikers");
  g->official_group = 0;
  cell.setData(ContactTableCellView::Record(g));
  // A group gives up to two letters, "Hi" for "Hikers" but a lone "X" for the one-letter name
  // above, while the contacts in these tests show one.
  EXPECT_EQ(cell.initialsText(), QStringLiteral("Hi"));
  EXPECT_TRUE(cell.officialIconHidden());
  EXPECT_EQ(cell.nameLabelConstraints(), 8);

  auto tag = std::make_shared<Tag>();
  tag->tag_id = 3;
  tag->tag_name = QStringLiteral("Friends");
  tag->member_count = 5;
  cell.prepareForReuse();
  cell.setData(ContactTableCellView::Record(tag));
  EXPECT_EQ(cell.nameText(), QStringLiteral("Friends (5)"));
  EXPECT_EQ(cell.key(), QStringLiteral("tag#3"));
}

// In mention mode an edited name that is set but empty still replaces the display name. The name
// is then blank, the letters fall back to "U", and the status line stays hidden although the
// contact has a status.
TEST_F(ContactCell, MentionModeCountsAnEmptyEditedNameAsSet) {
  auto c = person(QStringLiteral("mention"));
  c->editDisplayName = QStringLiteral("");
  c->status_message = QStringLiteral("status");
  cell.setDataUseMentionMode(c);
  EXPECT_EQ(cell.nameText(), QString());
  EXPECT_EQ(cell.initialsText(), QStringLiteral("U"));
  EXPECT_TRUE(cell.statusLabelHidden());
  EXPECT_EQ(cell.avatarSize(), ContactTableCellView::kMentionAvatarSize);

  // Normal mode shows the display name for an empty edited name.
  ContactTableCellView normal;
  auto d = person(QStringLiteral("plain"));
  d->editDisplayName = QStringLiteral("");
  normal.setData(ContactTableCellView::Record(d));
  EXPECT_EQ(normal.nameText(), QStringLiteral("plain-display"));
}

// A picture may arrive after the cell has moved on to another contact. The test keeps the
// callbacks and calls them by hand, the outdated one first, to show that it changes nothing.
TEST_F(ContactCell, ALatePictureLandsOnlyWhileTheCellShowsItsContact) {
  QHash<QString, ContactTableCellView::AvatarArrived> pending;
  ContactTableCellView::setAvatarImageProvider([&](const QString& key, ContactTableCellView::AvatarArrived arrived) {
    pending.insert(key, std::move(arrived));
    // A null image tells the cell that there is no picture yet, so it shows letters until the
    // callback delivers one.
    return QImage();
  });
  QImage picture(4, 4, QImage::Format_ARGB32);
  picture.fill(Qt::red);

  auto first = person(QStringLiteral("first"), 1);
  first->photoKey = QStringLiteral("p1");
  auto second = person(QStringLiteral("second"), 2);
  second->photoKey = QStringLiteral("p2");
  cell.setData(ContactTableCellView::Record(first));
  cell.prepareForReuse();
  cell.setData(ContactTableCellView::Record(second));
  ASSERT_TRUE(pending.contains(QStringLiteral("p1")));
  // The cell shows the second contact by now, so the first one's picture must be dropped;
  // otherwise it would appear beside the wrong name.
  pending.value(QStringLiteral("p1"))(picture);
  EXPECT_TRUE(cell.avatarImage().isNull());
  EXPECT_FALSE(cell.initialsHidden());
  pending.value(QStringLiteral("p2"))(picture);
  EXPECT_FALSE(cell.avatarImage().isNull());
  EXPECT_TRUE(cell.initialsHidden());
}

// A bot shows a named picture instead of letters. If reuse left that picture name in place, the
// next regular contact would look like a bot.
TEST_F(ContactCell, AfterABotARegularContactShowsItsLettersAgain) {
  auto bot = person(QStringLiteral("@bot"), 1);
  cell.setData(ContactTableCellView::Record(bot));
  EXPECT_EQ(cell.avatarImageName(), ContactTableCellView::kBotImage);
  EXPECT_TRUE(cell.avatarImageSetup());
  EXPECT_FALSE(cell.officialIconHidden());  // bots carry the badge

  cell.prepareForReuse();
  cell.setData(ContactTableCellView::Record(person(QStringLiteral("regular"), 2)));
  EXPECT_TRUE(cell.avatarImageName().isEmpty());
  EXPECT_FALSE(cell.initialsHidden());
  EXPECT_EQ(cell.initialsText(), QStringLiteral("r"));
}

}  // namespace

namespace {

// A display name is free text, so one that claims to be official earns no badge. The badge follows
// the contact's flag, or an account name equal to the one in the deployment settings.
TEST_F(ContactCell, TheBadgeComesFromTheServiceFlagNeverFromTheDisplayName) {
  auto pretender = person(QStringLiteral("pretender"));
  pretender->displayName = QStringLiteral("Brisvane Official Support");
  cell.setData(ContactTableCellView::Record(pretender));
  EXPECT_TRUE(cell.officialIconHidden());
  EXPECT_EQ(cell.nameLabelConstraints(), 8);

  auto flagged = person(QStringLiteral("service"), 2);
  flagged->official = 1;
  cell.prepareForReuse();
  cell.setData(ContactTableCellView::Record(flagged));
  EXPECT_FALSE(cell.officialIconHidden());
  EXPECT_EQ(cell.officialIconImageName(), ContactTableCellView::kOfficialImage);
  EXPECT_EQ(cell.nameLabelConstraints(), 24);
  EXPECT_EQ(cell.topLabelLeading(), 24);

  // The product's own account is the one the deployment names.
  quint64 generation = 0;
  // Starts from the settings in force and replaces a single entry, so everything else read from
  // the deployment stays as it was.
  QVariantMap settings = platform::Deployment::allSettings(generation);
  settings.insert(QStringLiteral("officialAccountName"), QStringLiteral("Brisvane.Team"));
  const QString file = testsupport::writeFreshFile(QStringLiteral("deployment"), QStringLiteral("deployment.json"),
                                                   QJsonDocument(QJsonObject::fromVariantMap(settings)).toJson());
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(file));
  // Its destructor takes the override back however the test ends, so later tests see the usual
  // settings. It is created only once the override has succeeded.
  struct Restore {
    ~Restore() { platform::Deployment::overrideConfigurationFile(QString()); }
  } restore;
  cell.prepareForReuse();
  // The spelling differs in case from "Brisvane.Team" in the settings, so this also shows that
  // case does not matter. The contact's own flag is not set, and the badge is the product's
  // picture, not the general one.
  cell.setData(ContactTableCellView::Record(person(QStringLiteral("brisvane.team"), 3)));
  EXPECT_FALSE(cell.officialIconHidden());
  EXPECT_EQ(cell.officialIconImageName(), ContactTableCellView::kOfficialProductImage);
  cell.prepareForReuse();
  // Even with the product account configured, the contact that only has the display name stays
  // without a badge.
  cell.setData(ContactTableCellView::Record(pretender));
  EXPECT_TRUE(cell.officialIconHidden());
}

}  // namespace

namespace {

// Paints a noted contact, one with a status, a tag match and a group below each other, 64 high
// each and 256 in all, into one picture for looking at.
TEST_F(ContactCell, RenderingOfTheRowKinds) {
  const int width = 320;
  QImage image(width, 64 * 4, QImage::Format_ARGB32);
  image.fill(QColor(0xfa, 0xfa, 0xfa));
  QPainter painter(&image);
  auto noted = person(QStringLiteral("noted"), 1);
  noted->remark = QStringLiteral("Met at the book fair");
  noted->official = 1;
  auto status = person(QStringLiteral("status"), 2);
  status->status_message = QStringLiteral("Out hiking");
  auto tagged = person(QStringLiteral("tagged"), 3);
  tagged->tagNames = {QStringLiteral("Family"), QStringLiteral("Work")};
  auto g = std::make_shared<GroupInfo>();
  g->groupId = 9;
  g->groupName = QStringLiteral("Hikers");
  g->memberCount = 12;
  g->relation = 1;
  int y = 0;
  for (int i = 0; i < 4; ++i) {
    // Each row gets a new cell, so nothing carries over between the kinds and no prepareForReuse
    // is needed.
    ContactTableCellView row;
    if (i == 2) row.setSearchText(QStringLiteral("fam"));
    if (i == 0) row.setData(ContactTableCellView::Record(noted));
    if (i == 1) row.setData(ContactTableCellView::Record(status));
    if (i == 2) row.setData(ContactTableCellView::Record(tagged));
    if (i == 3) row.setData(ContactTableCellView::Record(g));
    row.paint(&painter, QRect(0, y, width, 64));
    y += 64;
  }
  // Painting has to be finished before the image is read and saved.
  painter.end();
  // The letters of the plain status row sit on their avatar colour.
  ContactTableCellView probe;
  probe.setData(ContactTableCellView::Record(status));
  // The status row covers 64 to 127, so 64 + 32 is its middle. Three pixels inside the avatar's
  // left edge the point lies on the coloured ground, beside the letters. The colour comes from a
  // second cell given the same contact, so the test need not name it.
  EXPECT_EQ(image.pixelColor(ContactTableCellView::kAvatarLeading + 3, 64 + 32).name(), probe.initialsColor().name());
  image.save(QStringLiteral(DNMR_SNAPSHOT_DIR "/contact_table_cells.png"));
}

}  // namespace
