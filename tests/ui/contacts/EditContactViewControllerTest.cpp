// The contact profile's refresh: the height from the remark, status and tags, what each kind of
// account shows, the letter avatar, the contact-change notice and when posts are offered.
#include <QJsonArray>
#include <QLabel>

#include "EditContactTestSupport.h"
#include "core/database/DatabasePool.h"
#include "core/foundation/BundleEx.h"
#include "ui/contacts/profile/EditContactTexts.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/NameAvatarView.h"

namespace {

using editcontacttest::EditContactTest;

// Adds tag rows to the base fixture. Tests that need no tags use only the inherited helpers.
class EditContactViewControllerTest : public EditContactTest {
 protected:
  // Links a tag to a contact in the database. The tag itself is inserted only if missing, so
  // several contacts can share one. The user id must be the contact's own, and the rows must exist
  // before show(), since the profile reads tags while it refreshes.
  void addTag(qint64 tagId, const QString& name, qint64 userId, int contactType) {
    DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT OR IGNORE INTO Tag (tag_id, tag_name) VALUES (?, ?)"),
                                   {tagId, name}));
      EXPECT_TRUE(
          db.executeUpdate(QStringLiteral("INSERT INTO TagContact (tag_id, user_id, contact_type) VALUES (?, ?, ?)"),
                           {tagId, userId, contactType}));
    });
  }
};

// The height starts at 285 and gains 20 for a remark, and another 20 for a status, that is longer
// than 40 units or has a line break. With both long that is 285 + 20 + 20 = 325. Only the status
// brings the more link.
TEST_F(EditContactViewControllerTest, TheHeightGrowsForALongRemarkAndStatusAndTheMoreLinkFollowsTheStatus) {
  struct Case {
    const char* label;
    QString remark;
    QString status;
    int height;
    bool more;
  };
  // Exactly the longest remark that still counts as one line, so adding a single character crosses
  // the limit.
  const QString forty(40, QLatin1Char('r'));
  const Case cases[] = {
      {"40 units, one line", forty, QString(), 285, false},
      {"41 units", forty + QStringLiteral("x"), QString(), 305, false},
      {"two short lines", QStringLiteral("a\nb"), QString(), 305, false},
      {"status of 40", QString(), QString(40, QLatin1Char('s')), 285, false},
      {"status of 41", QString(), QString(41, QLatin1Char('s')), 305, true},
      {"both long", forty + QStringLiteral("x"), QStringLiteral("one\ntwo"), 325, true},
  };
  // All cases run through the same window in turn, so they also check shrinking: after "two short
  // lines" at 305, "status of 40" has to bring the height back to 285.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ContactPtr contact = person(QStringLiteral("carol"));
    contact->userId = 0;  // no tag read
    contact->remark = c.remark;
    contact->status_message = c.status;
    show(contact);
    EXPECT_EQ(profile->viewHeightConstraint, c.height);
    EXPECT_EQ(profile->contactStatusMoreLabel->isVisible(), c.more);
    EXPECT_EQ(profile->contactStatusLabel->isVisible(), !c.status.isEmpty());
    // An empty remark is not left blank: the label then holds rich text with an underlined part.
    if (c.remark.isEmpty()) {
      EXPECT_TRUE(profile->remarkLabel->text().contains(QStringLiteral("<u>")));
    }
    EXPECT_GE(profile->height(), c.height) << "the view holds what it shows";
  }
  // The same window for a contact without a status hides both status labels.
  ContactPtr plain = person(QStringLiteral("dave"));
  // The last case left both labels visible, so this refresh has to hide them again and also clear
  // the old status text.
  show(plain);
  EXPECT_FALSE(profile->contactStatusLabel->isVisible());
  EXPECT_FALSE(profile->contactStatusMoreLabel->isVisible());
  EXPECT_EQ(profile->contactStatusLabel->text(), QString());
}

// Friend, bot and stranger are shown one after another in the same window, so each refresh must
// bring back whatever the one before it hid.
TEST_F(EditContactViewControllerTest, EachKindOfAccountShowsItsButtons) {
  // A friend: name editor, chat and calls, favourite and settings; the add button hidden.
  ContactPtr friendly = person(QStringLiteral("erin"));
  friendly->remark = QString(60, QLatin1Char('n'));
  show(friendly);
  EXPECT_TRUE(profile->chatBtn->isVisible());
  EXPECT_TRUE(profile->phoneCallBtn->isVisible());
  EXPECT_TRUE(profile->videoCallBtn->isVisible());
  EXPECT_TRUE(profile->favoriteButton->isVisible());
  EXPECT_TRUE(profile->settingButton->isVisible());
  EXPECT_TRUE(profile->editDisplayNameBtn->isVisible());
  EXPECT_TRUE(profile->remarkStackView->isVisible());
  EXPECT_FALSE(profile->addFriendBtn->isVisible());
  EXPECT_FALSE(profile->officialIconImageView->isVisible());
  EXPECT_TRUE(profile->commonGroupView->isVisible());
  testsupport::saveSnapshot(window, QStringLiteral("edit-contact-friend"));

  // A friend bot: chat and settings only, the official mark, 280 whatever the remark.
  ContactPtr bot = person(QStringLiteral("@helper"));
  // For an ordinary contact this remark and status would add 20 each and give 325. The bot's fixed
  // height must ignore both.
  bot->remark = QString(60, QLatin1Char('n'));
  bot->status_message = QString(50, QLatin1Char('s'));
  // Only the "@" before the account name sets this contact apart as a bot: person() fills the same
  // fields as it did for the friend.
  show(bot);
  EXPECT_EQ(profile->viewHeightConstraint, EditContactViewController::kBotViewHeight);
  EXPECT_EQ(profile->chatBtnConstraint, EditContactViewController::kChatButtonWidthAlone);
  EXPECT_TRUE(profile->chatBtn->isVisible());
  EXPECT_FALSE(profile->phoneCallBtn->isVisible());
  EXPECT_FALSE(profile->videoCallBtn->isVisible());
  EXPECT_FALSE(profile->momentBtn->isVisible());
  EXPECT_FALSE(profile->remarkStackView->isVisible());
  EXPECT_FALSE(profile->editDisplayNameBtn->isVisible());
  EXPECT_TRUE(profile->officialIconImageView->isVisible());
  EXPECT_TRUE(profile->commonGroupView->isVisible());
  EXPECT_TRUE(profile->nameAvatarContentView->isHidden()) << "a bot without a picture shows the official image";
  testsupport::saveSnapshot(window, QStringLiteral("edit-contact-bot"));

  // The same window for a stranger: the add button alone; the remark row is back.
  ContactPtr stranger = person(QStringLiteral("frank"), false);
  // The account name is "frank", but once a customID is set the id label has to show that instead.
  stranger->customID = QStringLiteral("frank.public");
  show(stranger);
  EXPECT_TRUE(profile->addFriendBtn->isVisible());
  EXPECT_EQ(profile->addFriendBtn->title(), foundation::localized(editcontact::kAddKey));
  EXPECT_FALSE(profile->stackView->isVisible());
  EXPECT_FALSE(profile->settingButton->isVisible());
  EXPECT_FALSE(profile->favoriteButton->isVisible());
  EXPECT_FALSE(profile->editDisplayNameBtn->isVisible());
  EXPECT_TRUE(profile->remarkStackView->isVisible());
  EXPECT_TRUE(profile->commonGroupView->isVisible());
  EXPECT_EQ(profile->accountIdLabel->text(), QStringLiteral("frank.public"));
  testsupport::saveSnapshot(window, QStringLiteral("edit-contact-stranger"));
}

// Tries both directions: a display name that says official without the flag, then the flag with a
// plain name.
TEST_F(EditContactViewControllerTest, TheOfficialMarkComesFromTheOfficialFlagNeverFromTheName) {
  ContactPtr lookalike = person(QStringLiteral("grace"));
  lookalike->displayName = QStringLiteral("Official Support");
  show(lookalike);
  EXPECT_FALSE(profile->officialIconImageView->isVisible());
  ContactPtr official = person(QStringLiteral("news"));
  // The flag alone is enough for the bot layout: this account has no "@" in its name, yet gets the
  // bot height and no call button.
  official->official = 1;
  show(official);
  EXPECT_TRUE(profile->officialIconImageView->isVisible());
  EXPECT_EQ(profile->viewHeightConstraint, EditContactViewController::kBotViewHeight);
  EXPECT_FALSE(profile->phoneCallBtn->isVisible());
}

TEST_F(EditContactViewControllerTest, AnAccountWithoutPictureOrNameShowsTheLetterU) {
  ContactPtr nameless = person(QStringLiteral("zed"));
  // The account name "zed" stays set, and the avatar must still show U and not z, so an account
  // name does not stand in for a missing display name.
  nameless->displayName = QString();
  show(nameless);
  EXPECT_FALSE(profile->nameAvatarContentView->isHidden());
  EXPECT_EQ(profile->nameAvatarContentView->nameLabel->text(), QStringLiteral("U"));
  ContactPtr named = person(QStringLiteral("yann"));
  show(named);
  // The first character of "yann-display", with its case left as it is.
  EXPECT_EQ(profile->nameAvatarContentView->nameLabel->text(), QStringLiteral("y"));

  // A picture that comes later replaces the letter while the same contact is shown.
  editcontactlater::Later later;
  // Holds the completion the profile passes in, so the test can deliver the picture after the
  // letter has been checked.
  editcontactlater::Later::AvatarArrived arrived;
  // Returning a null image means no picture is at hand yet, so the letter has to stay until `done`
  // is called.
  later.loadAvatarImage = [&](const QString&, editcontactlater::Later::AvatarArrived done) {
    arrived = std::move(done);
    return QImage();
  };
  // Must be in place before the next show(), which is what asks for the picture. TearDown puts an
  // empty one back, so this lambda, which refers to the test's locals, does not reach the next
  // test.
  editcontactlater::setLater(later);
  named->photoKey = QStringLiteral("photo-1");
  show(named);
  ASSERT_TRUE(arrived);
  EXPECT_FALSE(profile->nameAvatarContentView->isHidden());
  // A new QImage has undefined pixels, so it is filled before it is handed over.
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  arrived(picture);
  EXPECT_TRUE(profile->nameAvatarContentView->isHidden());
}

// A visible tag row is 32 high and adds 44 to the view, so 285 becomes 329, whether or not a chip
// fits into it.
TEST_F(EditContactViewControllerTest, TagChipsFillOneRowAndAWideFirstChipLeavesAnEmptyRow) {
  ContactPtr tagged = person(QStringLiteral("hana"));
  addTag(1, QStringLiteral("work"), *tagged->userId, 1);
  addTag(2, QStringLiteral("family"), *tagged->userId, 1);
  show(tagged);
  // The profile's read writes the names back into the contact object, in the order the tags were
  // added.
  EXPECT_EQ(tagged->tagNames, (QStringList{QStringLiteral("work"), QStringLiteral("family")}));
  EXPECT_TRUE(profile->tagContentView->isVisible());
  EXPECT_EQ(profile->tagContentViewHeight, 32);
  // Each chip counts its own width plus 8, the last one included, so two chips add 16 to the sum
  // of their widths.
  EXPECT_EQ(profile->tagContentViewWidth, editcontact::tagChipWidth(QStringLiteral("work")) + 8 +
                                              editcontact::tagChipWidth(QStringLiteral("family")) + 8);
  EXPECT_EQ(profile->viewHeightConstraint, 285 + 44);
  EXPECT_EQ(profile->tagContentView->findChildren<QLabel*>(QStringLiteral("tagLabel")).size(), 2);

  // A bot's tags are of contact type 0; one whose chip is wider than the row shows no chip.
  ContactPtr wide = person(QStringLiteral("ivan"));
  addTag(3, QString(200, QLatin1Char('w')), *wide->userId, 1);
  show(wide);
  EXPECT_EQ(editcontact::tagChipWidth(QString(200, QLatin1Char('w'))), 156) << "chips are at most 120 + 36";
  // The view becomes 150 wide, less than the 156 of the chip, so not even the first chip fits. The
  // width is set before the reload because the reload lays the chips out.
  profile->resize(150, profile->height());
  profile->reloadContactInfo();
  settle();
  EXPECT_TRUE(profile->tagContentView->isVisible());
  EXPECT_EQ(profile->tagContentViewWidth, 0);
  EXPECT_EQ(profile->tagContentViewHeight, 32);
  EXPECT_EQ(profile->viewHeightConstraint, 285 + 44);

  // Without a user id no tags are read.
  ContactPtr noId = person(QStringLiteral("jon"));
  noId->userId = 0;
  show(noId);
  EXPECT_FALSE(profile->tagContentView->isVisible());
  EXPECT_TRUE(noId->tagNames.isEmpty());
  // An empty name gives no chip at all, not one made of the 36 of padding alone.
  EXPECT_EQ(editcontact::tagChipWidth(QString()), 0);
}

// Changes the contact behind the profile's back and posts three notices: without user info, for
// another id, and for all. Only the last may touch the labels.
TEST_F(EditContactViewControllerTest, TheContactNoticeRefreshesNameAndRemarkOnlyForItsContactOrAll) {
  ContactPtr contact = person(QStringLiteral("kim"), true, true);
  // The contact was created with a database row so that it has an id. The test stops here if it
  // has none, since the id is dereferenced below.
  ASSERT_TRUE(contact->contactId());
  show(contact);
  const QString before = profile->displayNameLabel->text();
  contact->editDisplayName = QStringLiteral("Kimmy");
  contact->setSearchKey(QStringLiteral("Kimmy"));
  contact->remark = QStringLiteral("met at work");
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(foundation::kContactDataUpdateNotification);
  // Lets a queued refresh run before the check, so that an unchanged label means the notice was
  // ignored and not that it is still waiting.
  testsupport::spinFor(0);
  EXPECT_EQ(profile->displayNameLabel->text(), before) << "no user info: nothing";
  // The contact's own id plus 100 can never equal its id, so this notice is for someone else.
  center.post(foundation::kContactDataUpdateNotification, {}, {{"updateID", *contact->contactId() + 100}});
  testsupport::spinFor(0);
  EXPECT_EQ(profile->displayNameLabel->text(), before) << "another contact";
  // An updateID of -1 addresses every contact, so the shown one refreshes although its id is not
  // named.
  center.post(foundation::kContactDataUpdateNotification, {}, {{"updateID", -1}});
  testsupport::spinFor(0);
  EXPECT_EQ(profile->displayNameLabel->text(), QStringLiteral("Kimmy"));
  EXPECT_EQ(profile->remarkLabel->text(), QStringLiteral("met at work"));
}

// Posts are offered only for a non-empty list that lacks the country. A missing, malformed or
// empty list hides them, so a failed remote read does not turn them on.
TEST_F(EditContactViewControllerTest, PostsAreOfferedByTheRemoteCountryBlockList) {
  struct Case {
    const char* label;
    QJsonValue list;
    bool shown;
  };
  // The 7 in the last list is an entry that is not a string. It must neither match the country nor
  // spoil the rest of the list.
  const Case cases[] = {
      {"no list", QJsonValue(), false},
      {"not a list", QJsonValue(QStringLiteral("TW")), false},
      {"empty list", QJsonArray(), false},
      {"holds the country", QJsonArray{QStringLiteral("VN"), QStringLiteral("TW")}, false},
      {"without the country", QJsonArray{QStringLiteral("VN"), 7}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The rule is a static function of the list and the country, so it is tested without showing a
    // window.
    EXPECT_EQ(EditContactViewController::showMommentForCountryBlocklist(c.list, QStringLiteral("TW")), c.shown);
  }
}

TEST_F(EditContactViewControllerTest, LogoutClosesTheWindowAndCallsTheCompletion) {
  show(person(QStringLiteral("lena")));
  int closed = 0;
  profile->closeWindowCompletion = [&] { ++closed; };
  ASSERT_TRUE(window->isVisible());
  platform::NotificationCenter::defaultCenter().post(foundation::kUserLogoutNotification);
  // Waits for the completion instead of checking at once, because the notice may be handled only
  // on a later turn of the event loop.
  ASSERT_TRUE(testsupport::spinUntil([&] { return closed == 1; }));
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
