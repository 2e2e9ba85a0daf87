// The contact card bubble: its fixed card, the avatar it picks (picture, initials, official,
// deleted), late pictures, the name's height bound, colours, and whole rows in both directions.
#include "CardItemFixture.h"
#include "ui/cells/IMMessageContactItem.h"

using namespace celltest;
using cardtest::RecordingAvatars;

namespace {

// Fixture for the contact card. It adds the two hooks of Contact to what CellTest sets up, and the
// tests then look at the item's public parts after mediaView has built the card.
class ContactItemTest : public CellTest {
 protected:
  void SetUp() override {
    CellTest::SetUp();
    // The application's pictures, as the program registers them.
    Contact::setApplicationImageProvider([](const QString& name) { return StyleUtil::getImageByName(name); });
  }
  // Both hooks are static, so they outlive the test. The account check is cleared here and not in
  // the one test that sets it, because an assertion that ends that test early would otherwise
  // leave it in place.
  void TearDown() override {
    Contact::setTempCsdAccountCheck({});
    Contact::setApplicationImageProvider({});
    CellTest::TearDown();
  }
  // All contacts made here share the id 11, so a test tells them apart by account name. An empty
  // photo key, the default, stands for a contact without a picture of its own.
  static ContactPtr person(const QString& account, const QString& name, const QString& photoKey = {}) {
    auto c = contact(11, account, name);
    c->photoKey = photoKey;
    return c;
  }
};

TEST_F(ContactItemTest, FixedCardWithAvatarNameAndArrowPlaced) {
  IMMessageContactItem item(person(QStringLiteral("zoe"), QStringLiteral("Zoë")));
  ASSERT_NE(item.mediaView(), nullptr);
  // Asking twice gives the same pointer: the card is built once and then reused.
  EXPECT_EQ(item.mediaView(), item.mediaView());
  item.clearCachedMediaViews();
  MessageItemView* view = item.mediaView();
  EXPECT_EQ(item.mediaView(), view) << "a clear keeps the card";
  EXPECT_EQ(item.mediaViewDisplaySize(), QSizeF(200, 58));
  // The numbers fit the card's height of 58: the avatar has 9 above and 9 below its 40. The corner
  // radius of 20 is half its side, which makes it a circle.
  EXPECT_EQ(item.avatarImageView.frame, QRectF(12, 9, 40, 40));
  EXPECT_EQ(item.avatarImageView.cornerRadius, 20);
  // The arrow is centred as well, 20 + 18 + 20 = 58, and its right edge at 190 leaves 10 to the
  // edge of the card.
  EXPECT_EQ(item.arrowImageView.frame, QRectF(172, 20, 18, 18));
  EXPECT_EQ(item.arrowImageView.imageName, QStringLiteral("icon_sign_arrowright"));
  EXPECT_FALSE(item.arrowImageView.image.isNull()) << "the arrow image exists";
  EXPECT_EQ(item.displayNameLabel.text, QStringLiteral("Zoë"));
  // The name begins 10 after the avatar, which ends at 12 + 40 = 52. With a width of 95 it ends at
  // 157, 15 before the arrow.
  EXPECT_EQ(item.displayNameLabel.frame.left(), 62);
  EXPECT_EQ(item.displayNameLabel.frame.width(), 95);
  // 29 is half of 58. The centre is checked and not the top, because the label's height follows
  // the measured text and so differs with the font.
  EXPECT_DOUBLE_EQ(item.displayNameLabel.frame.center().y(), 29) << "centred on the card";
  EXPECT_EQ(item.displayNameLabel.textColor, StyleUtil::colorWithHex(QStringLiteral("03071A")));
  EXPECT_EQ(item.displayNameLabel.font, DefaultStyle::font16(QFont::Normal, true));
}

// A null contact is a valid input: there is no view, yet the size is still that of a full card, so
// a caller may ask for it without checking the view first.
TEST_F(ContactItemTest, WithoutContactNothingIsDrawn) {
  IMMessageContactItem item(nullptr);
  EXPECT_EQ(item.mediaView(), nullptr);
  EXPECT_EQ(item.mediaViewDisplaySize(), QSizeF(200, 58));
}

TEST_F(ContactItemTest, KeepsItsOwnCopyOfTheContact) {
  auto shared = person(QStringLiteral("zoe"), QStringLiteral("Zoë"));
  IMMessageContactItem item(shared);
  // The change comes after the item is made but before its first mediaView call. The old name in
  // the label shows that the copy is taken on construction and not when the card is built.
  shared->displayName = QStringLiteral("Changed later");
  item.mediaView();
  EXPECT_EQ(item.displayNameLabel.text, QStringLiteral("Zoë"));
}

TEST_F(ContactItemTest, PicksTheAvatarTheContactCanShow) {
  RecordingAvatars avatars;
  avatars.known.insert(QStringLiteral("photo-1"), cardtest::solidImage(QSize(40, 40), Qt::red));
  avatars.install();
  Contact::setTempCsdAccountCheck([](const Contact& c) { return c.accountName == QStringLiteral("helpdesk"); });
  // The deleted contact carries the same photo key as the first case. If deletion were not looked
  // at first, it would show the red picture and raise the request count checked at the end.
  auto deleted = person(QStringLiteral("gone"), QStringLiteral("Gone"), QStringLiteral("photo-1"));
  deleted->isDelete = true;
  struct Case {
    const char* what;
    ContactPtr contact;
    // This field selects the branch in the loop below, so a case with initials must leave it
    // empty.
    QString picture;  // "loaded", a named image, or "" for the initials
    QString initials;
  };
  // The initial is the first visible character with its case kept, so zoë gives a small z. The
  // emoji name shows why a single code unit is not enough: woman, joiner and laptop are three code
  // points and five UTF-16 units, but one character on screen. An empty name gives U.
  const QList<Case> cases = {
      {"known picture",
       person(QStringLiteral("ann"), QStringLiteral("Ann"), QStringLiteral("photo-1")),
       QStringLiteral("loaded"),
       {}},
      {"no picture", person(QStringLiteral("zoe"), QStringLiteral("zoë")), {}, QStringLiteral("z")},
      {"empty name", person(QStringLiteral("nobody"), QString()), {}, QStringLiteral("U")},
      {"emoji name",
       person(QStringLiteral("dev"), QStringLiteral("👩‍💻 Dev")),
       {},
       QStringLiteral("👩‍💻")},
      {"right-to-left name", person(QStringLiteral("dana"), QStringLiteral("דנה")), {}, QStringLiteral("ד")},
      {"bot", person(QStringLiteral("@helper"), QStringLiteral("Helper")), QStringLiteral("offcial_img"), {}},
      {"customer service",
       person(QStringLiteral("helpdesk"), QStringLiteral("Help")),
       QStringLiteral("offcial_img"),
       {}},
      {"deleted", deleted, QStringLiteral("ic_avatar_delete"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IMMessageContactItem item(c.contact);
    ASSERT_NE(item.mediaView(), nullptr);
    if (c.picture.isEmpty()) {
      EXPECT_FALSE(item.nameAvatarContentView.hidden);
      EXPECT_EQ(item.nameAvatarContentView.text, c.initials);
      // The colour follows the account name and not the name shown, so a contact who is renamed
      // keeps it.
      EXPECT_EQ(item.nameAvatarContentView.color, StyleUtil::getAvatarBGColorByAccountName(c.contact->accountName));
      EXPECT_TRUE(item.avatarImageView.image.isNull());
    } else {
      EXPECT_TRUE(item.nameAvatarContentView.hidden);
      EXPECT_FALSE(item.avatarImageView.image.isNull());
      // A loaded picture is compared with the one the provider handed out; the other cases are
      // compared with the application image of that name.
      const QImage expected = c.picture == QStringLiteral("loaded") ? avatars.known.value(QStringLiteral("photo-1"))
                                                                    : cells::cellImageNamed(c.picture);
      EXPECT_EQ(item.avatarImageView.image, expected);
    }
  }
  // The one request comes from the first case.
  EXPECT_EQ(avatars.asked.count(QStringLiteral("photo-1")), 1) << "a deleted contact asks for nothing";
}

// No picture is known in advance, so the requests are kept in later with their callbacks, and the
// test decides when and with what each one is answered.
TEST_F(ContactItemTest, LatePictureReplacesInitialsOrOfficialImageWhileTheItemLives) {
  RecordingAvatars avatars;
  avatars.install();
  auto item = std::make_unique<IMMessageContactItem>(
      person(QStringLiteral("zoe"), QStringLiteral("Zoë"), QStringLiteral("photo-z")));
  auto bot = std::make_unique<IMMessageContactItem>(
      person(QStringLiteral("@bot"), QStringLiteral("Bot"), QStringLiteral("photo-b")));
  int repaints = 0;
  // Connected to the first item alone, so the bot's later picture does not add to the count.
  QObject::connect(item.get(), &IMMessageItem::needsDisplay, [&] { ++repaints; });
  item->mediaView();
  bot->mediaView();
  // An assertion, because the entries are indexed below. They stand in the order of the mediaView
  // calls: 0 is Zoë's, 1 is the bot's.
  ASSERT_EQ(avatars.later.size(), 2u);
  EXPECT_EQ(avatars.later[0].first, QStringLiteral("photo-z"));
  EXPECT_FALSE(item->nameAvatarContentView.hidden);
  EXPECT_EQ(bot->avatarImageView.imageName, QStringLiteral("offcial_img"));

  avatars.later[0].second(QImage());  // no picture: the placeholder stays
  EXPECT_FALSE(item->nameAvatarContentView.hidden);
  const QImage picture = cardtest::solidImage(QSize(40, 40), Qt::blue);
  // The same callback is called a second time, now with a picture, so an empty answer must not use
  // up the request.
  avatars.later[0].second(picture);
  EXPECT_TRUE(item->nameAvatarContentView.hidden);
  EXPECT_EQ(item->avatarImageView.image, picture);
  // Exactly one repaint: the empty answer before it changed nothing and so asked for none.
  EXPECT_EQ(repaints, 1);
  avatars.later[1].second(picture);
  // The name of the placeholder has to go together with its image; otherwise the view would still
  // be labelled as showing the official one.
  EXPECT_TRUE(bot->avatarImageView.imageName.isEmpty());
  EXPECT_EQ(bot->avatarImageView.image, picture);

  // A picture arriving after the item is gone is dropped.
  auto gone = std::make_unique<IMMessageContactItem>(
      person(QStringLiteral("kim"), QStringLiteral("Kim"), QStringLiteral("photo-k")));
  gone->mediaView();
  gone.reset();
  // The last entry is Kim's, whose item has just been destroyed. There is no expectation to fail
  // here: the test passes if the callback returns without touching the item.
  avatars.later.back().second(picture);
}

TEST_F(ContactItemTest, NameHeightIsBoundedAndTheCardKeepsItsSize) {
  // The font the label uses, so heights measured here can be compared with the label's frame.
  const QFont font = DefaultStyle::font16(QFont::Normal, true);
  EXPECT_EQ(IMMessageContactItem::getDisplyNameNeedHeight(QString(), font, 91), 0);
  const double oneLine = IMMessageContactItem::getDisplyNameNeedHeight(QStringLiteral("Ann"), font, 91);
  // A range and not an exact height, as the metrics depend on the fonts of the machine.
  EXPECT_GT(oneLine, 10);
  EXPECT_LT(oneLine, 30);
  const QString longName = QStringLiteral("Maximilian Alexander von Hohenberg-Strelitz the Third");
  // The measuring function itself sets no limit: the long name needs more than 42 here. The limit
  // is applied when the card places its label, as the height of exactly 42 for the long item
  // shows.
  EXPECT_GT(IMMessageContactItem::getDisplyNameNeedHeight(longName, font, 91), 42);

  IMMessageContactItem shortItem(person(QStringLiteral("ann"), QStringLiteral("Ann")));
  shortItem.mediaView();
  // The card's label is 95 wide, but its height equals the one measured at 91, so a change to
  // either width has to keep this relation in mind.
  EXPECT_DOUBLE_EQ(shortItem.displayNameLabel.frame.height(), oneLine);
  IMMessageContactItem longItem(person(QStringLiteral("max"), longName));
  longItem.mediaView();
  EXPECT_EQ(longItem.displayNameLabel.frame.height(), 42);
  EXPECT_EQ(longItem.mediaViewDisplaySize(), QSizeF(200, 58));
  // The name is painted inside its frame only: nothing of it below the card's 42-point band.
  const QImage image = cardtest::render(*longItem.mediaView(), QSizeF(200, 58));
  const QColor ink = StyleUtil::colorWithHex(QStringLiteral("03071A"));
  // A label 42 high and centred in 58 covers 8 to 50. Finding ink in that band shows that the name
  // was painted at all; without this the next check would also pass on an empty card.
  EXPECT_GT(cardtest::pixelsNear(image, QRect(64, 8, 90, 42), ink, 120), 20);
  // Covers the pixel rows 51 to 57, down to the card's lower edge, where the cut-off lines of the
  // long name would appear.
  EXPECT_EQ(cardtest::pixelsNear(image, QRect(64, 51, 90, 7), ink, 120), 0);
}

TEST_F(ContactItemTest, TextColourTintsNameAndArrowAndHighlightRecoloursTheBubble) {
  IMMessageContactItem item(person(QStringLiteral("ann"), QStringLiteral("Ann")));
  // Selects the incoming look before the card is built, which is why the bubble's normal colour is
  // E6E9F2 below.
  item.appliesMediaViewMaskAsOutgoing = false;
  item.setTextColor(Qt::red);  // before the card exists: the build's own colour wins
  item.mediaView();
  EXPECT_EQ(item.displayNameLabel.textColor, StyleUtil::colorWithHex(QStringLiteral("03071A")));
  item.setTextColor(Qt::white);
  EXPECT_EQ(item.displayNameLabel.textColor, QColor(Qt::white));
  // The arrow is a picture, so its tint cannot be read from a colour property. It is compared with
  // the same image requested in white.
  EXPECT_EQ(item.arrowImageView.image, cells::cellImageNamed(QStringLiteral("icon_sign_arrowright"), Qt::white));
  EXPECT_FALSE(item.textColor().isValid()) << "the colour is applied, not kept";

  const QList<QColor> normal{StyleUtil::colorWithHex(QStringLiteral("E6E9F2"))};
  EXPECT_EQ(item.bubbleGradientView().colorArray, normal);
  item.setHightLight(true);
  EXPECT_EQ(item.bubbleGradientView().colorArray, QList<QColor>{StyleUtil::colorWithHex(QStringLiteral("fff696"))});
  // A valid mask colour takes the place of the built-in highlight. The highlight is already on, so
  // the repeated call must read the colour again and not return early.
  item.maskColor = QColor(0x34, 0xB7, 0xFF);
  item.setHightLight(true);
  EXPECT_EQ(item.bubbleGradientView().colorArray, QList<QColor>{item.maskColor});
  // Switching the highlight off brings back the normal colour even though maskColor is still set:
  // the mask colour counts only while highlighted.
  item.setHightLight(false);
  EXPECT_EQ(item.bubbleGradientView().colorArray, normal);
}

TEST_F(ContactItemTest, RowsInBothDirections) {
  RecordingAvatars avatars;
  QImage face(80, 80, QImage::Format_ARGB32);
  {
    // The inner block ends the painter before the image is copied into the provider, so no
    // painting is still open on it.
    face.fill(QColor(0xF2, 0xB4, 0x8C));
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x5A, 0x3D, 0x2B));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(22, 28, 10, 10));
    p.drawEllipse(QRectF(48, 28, 10, 10));
    p.drawRoundedRect(QRectF(26, 52, 28, 6), 3, 3);
  }
  avatars.known.insert(QStringLiteral("photo-a"), face);
  avatars.install();
  auto deleted = person(QStringLiteral("gone"), QStringLiteral("Deleted account"));
  deleted->isDelete = true;
  const QList<ContactPtr> contacts = {
      person(QStringLiteral("ann"), QStringLiteral("Ann Lee"), QStringLiteral("photo-a")),
      person(QStringLiteral("zoe"), QStringLiteral("Zoë")),
      person(QStringLiteral("@helper"), QStringLiteral("Helper Bot")),
      deleted,
      person(QStringLiteral("max"), QStringLiteral("Maximilian Alexander von Hohenberg-Strelitz the Third")),
      person(QStringLiteral("party"), QStringLiteral("🎉🎂")),
      person(QStringLiteral("salma"), QStringLiteral("سلمى الحسن")),
      person(QStringLiteral("mixed"), QStringLiteral("李小龍 Bruce")),
  };
  cardtest::RowStrip strip;
  qint64 row = 0;
  std::vector<std::shared_ptr<IMMessageContactItem>> items;
  for (const ContactPtr& c : contacts) {
    // Eight contacts in two directions give 16 rows, numbered 0 to 15. Each row gets an item of
    // its own because an item has a single view, which two rows could not both host.
    for (bool outgoing : {false, true}) {
      auto item = std::make_shared<IMMessageContactItem>(c);
      cardtest::addRow(strip, host, delegate, item, 34, outgoing, row++);
      items.push_back(item);
    }
  }
  EXPECT_FALSE(strip.save(QStringLiteral("contact-item-rows")).isEmpty());
  cardtest::expectClicksReachTheChatView(strip, delegate);
  // Each row hosts its card at the card's size.
  for (const auto& r : strip.rows()) {
    // An assertion, since the next line reads through the pointer.
    ASSERT_TRUE(r.cell->customView);
    EXPECT_EQ(r.cell->customView->frame.size(), QSizeF(200, 58));
  }
}

}  // namespace
