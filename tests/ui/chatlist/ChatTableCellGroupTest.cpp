// The chat-list row filled from a group: identity badge by group kind, initials, name with member
// count, invitations, the sender prefix of the preview (anonymous groups included), conference
// calls, removed messages and system notices.
#include <QJsonArray>

#include "ChatTableCellSupport.h"
#include "ui/foundation/StyleUtil.h"

using namespace rowtest;

namespace {

// Fills one cell directly, without a list view. The name table set here still applies after
// prepareForReuse, so "bob" reads as "Bobby" unless a test supplies another source for the name.
class ChatTableCellGroupTest : public RowTest {
 protected:
  void SetUp() override {
    RowTest::SetUp();
    cell.setFeatures(features());
    names.names.insert(QStringLiteral("bob"), QStringLiteral("Bobby"));
    cell.setDisplayNameDelegate(&names);
  }

  // Resets the cell before filling it, as a reused row would be, so nothing from an earlier case
  // can pass for a result. The cell stays filled afterwards, and callers go on to read its time or
  // colour.
  QString previewOf(const GroupInfoPtr& g) {
    cell.prepareForReuse();
    cell.setData(g, false);
    return cell.lastMessageText();
  }

  NameTable names;
  // Declared after the name table it points to, so it is destroyed first.
  ChatTableCellView cell;
};

// The cases fix an order of precedence: type 1 wins over everything, then the disband time, then
// the parent group, and what remains is a plain group. Favourite only selects the variant within a
// kind.
TEST_F(ChatTableCellGroupTest, IdentityBadgeFollowsTheGroupKind) {
  struct Case {
    std::optional<qint64> type;
    // Optional because missing and 0 differ: 0 gives an ordinary group or subgroup, while a
    // missing value gives the limited badge just as a set time does. For mainGroup, in contrast, 0
    // and missing both mean no parent.
    std::optional<qint64> disband;
    std::optional<qint64> mainGroup;
    bool favorite;
    const char* badge;
  };
  const QList<Case> cases = {
      {1, 0, std::nullopt, true, "badge_identity_avatar_anonymous_favorite_hover_17_light"},
      {1, 5, 3, false, "badge_identity_avatar_anonymous_default_17_light"},
      {0, 0, 3, false, "badge_identity_avatar_subgroup_default_17_light"},
      {0, 0, 3, true, "badge_identity_avatar_subgroup_favorite_17_light"},
      {0, 0, 0, false, "badge_identity_avatar_group_default_17_light"},
      {0, 0, std::nullopt, true, "badge_identity_avatar_group_favorite_17_light"},
      // A temporary group even with a parent group, and a group without any disband time.
      {0, 1'800'000'000'000, 3, false, "badge_identity_avatar_limited_default_17_light"},
      {0, std::nullopt, std::nullopt, true, "badge_identity_avatar_limited_favorite_17_light"},
  };
  // One cell serves all cases, so each must replace the badge of the case before. The badge name
  // is streamed to tell which case failed.
  for (const Case& c : cases) {
    GroupInfoPtr g = group(300, QStringLiteral("Crew"));
    g->type = c.type;
    g->disbandTimestamp = c.disband;
    g->mainGroupId = c.mainGroup;
    g->favorite = c.favorite;
    cell.prepareForReuse();
    cell.setData(g, false);
    EXPECT_FALSE(cell.isIdentityBadgeHidden()) << c.badge;
    EXPECT_EQ(cell.identityBadgeImageName(), QString::fromLatin1(c.badge));
  }
}

// Initials are the first two letters of the name, "Cr" for "Crew", a single letter when the name
// has only one, and "G" when it is empty. Their colour comes from the group id.
TEST_F(ChatTableCellGroupTest, InitialsNameOfficialMarkBadgeAndMute) {
  GroupInfoPtr g = group(301, QStringLiteral("Crew"));
  g->badge = 12;
  g->mute = true;
  g->official_group = 1;
  cell.setData(g, false);
  EXPECT_EQ(cell.key(), QStringLiteral("301"));
  EXPECT_EQ(cell.initialsText(), QStringLiteral("Cr"));
  EXPECT_EQ(cell.initialsColor(), StyleUtil::getAvatarBGColor(301));
  EXPECT_EQ(cell.nameText(), QStringLiteral("Crew (5)"));
  EXPECT_EQ(cell.toolTip(), QStringLiteral("Crew (5)"));
  EXPECT_EQ(cell.badgeText(), QStringLiteral("12"));
  EXPECT_FALSE(cell.isMuteHidden());
  EXPECT_FALSE(cell.isOfficialIconHidden());
  EXPECT_EQ(cell.officialIconImageName(), QStringLiteral("icon_addcontacts_official_active"));
  EXPECT_FALSE(cell.avatarImageSetup());

  g->groupName = QStringLiteral("X");
  g->official_group = 0;
  g->mute = false;
  // The same group object is refilled after its flags are cleared, so the official and mute icons
  // shown before have to be hidden again.
  cell.prepareForReuse();
  cell.setData(g, false);
  EXPECT_EQ(cell.initialsText(), QStringLiteral("X"));
  EXPECT_TRUE(cell.isOfficialIconHidden());
  EXPECT_TRUE(cell.isMuteHidden());
  g->groupName = QString();
  cell.prepareForReuse();
  cell.setData(g, false);
  EXPECT_EQ(cell.initialsText(), QStringLiteral("G"));
}

// With relation 0 the invitation replaces everything else the row could show. The group also has a
// message, nine unread and a draft, and none of them may appear.
TEST_F(ChatTableCellGroupTest, AGroupNotJoinedShowsItsInvitation) {
  GroupInfoPtr g = group(302, QStringLiteral("Club"), groupChat(0, QStringLiteral("bob"), json({{"msg", "hi"}})));
  g->relation = 0;
  g->badge = 9;
  g->inviter = QStringLiteral("bob");
  // Bob is in the name table as "Bobby" too, so the expected "Bob Member" shows that the inviter's
  // name is taken from the member list first.
  g->memberList = QString::fromUtf8(
      QJsonDocument(QJsonArray{QJsonObject{{"userName", "bob"}, {"displayName", "Bob Member"}}}).toJson());
  g->receiveInviteTime = 1'700'500'000;
  g->inputText = json({{"type", 0}, {"text", QStringLiteral("draft")}});
  cell.setData(g, false);
  EXPECT_EQ(cell.lastMessageText(), tr("msg_invited").replace(QStringLiteral("%@"), QStringLiteral("Bob Member")));
  EXPECT_EQ(cell.timeText(), StyleUtil::chatCellDateString(g->receiveInviteTime));
  // The letter stands in place of the count of 9.
  EXPECT_EQ(cell.badgeText(), QStringLiteral("N"));
  EXPECT_FALSE(cell.isBadgeHidden());
  // The joined groups made by the same helper show (5) here; a group that is not joined shows one
  // member fewer.
  EXPECT_EQ(cell.nameText(), QStringLiteral("Club (4)"));

  // Without an inviter the line loses its leading blank; without a time the time is empty.
  g->inviter = QString();
  g->receiveInviteTime.reset();
  cell.prepareForReuse();
  cell.setData(g, false);
  EXPECT_FALSE(cell.lastMessageText().startsWith(QLatin1Char(' ')));
  // The placeholder is removed together with the blank after it, so the sentence starts with its
  // first word.
  EXPECT_EQ(cell.lastMessageText(), tr("msg_invited").replace(QStringLiteral("%@ "), QString()));
  EXPECT_EQ(cell.timeText(), QString());
}

// Most kinds read as sender, " : " and a word for the kind, with the account itself shown by the
// localized self word. The table also holds the kinds that depart from this pattern.
TEST_F(ChatTableCellGroupTest, PreviewNamesTheSender) {
  const QString self = tr("msg_last_message_sender_self");
  struct Case {
    int kind;
    QString sender;
    QString payload;
    QString expected;
  };
  // Kinds 507 and 400 name no sender, and isAdminDelete changes the wording of 400. Kind 700 shows
  // the login name for the account's own post, not the self word. For 130, attendance 2 is leaving
  // and 1 is joining. In plain text "\r\n" becomes one blank, so "one\r\ntwo" reads "one two",
  // while HTML text loses both its tags and the sender prefix.
  const QList<Case> cases = {
      {2, QStringLiteral("bob"), QString(), QStringLiteral("Bobby : ") + tr("photo_message")},
      {102, kLogin, QString(), self + QStringLiteral(" : ") + tr("photo_message")},
      {3, QStringLiteral("bob"), QString(), QStringLiteral("Bobby : ") + tr("voice_message")},
      {7, QStringLiteral("bob"), QString(), QStringLiteral("Bobby : ") + tr("GIF")},
      {6, QStringLiteral("bob"), QString(), QStringLiteral("Bobby : ") + tr("video_message")},
      {8, QStringLiteral("bob"), QString(), QStringLiteral("Bobby : ") + tr("file_message")},
      {33, QStringLiteral("bob"), QString(), QStringLiteral("Bobby : ") + tr("Sticker")},
      {34, QStringLiteral("bob"), QString(), QStringLiteral("Bobby : ") + tr("contact")},
      {507, QStringLiteral("bob"), QString(), tr("msg_other_hide")},
      {400, QStringLiteral("bob"), QString(), tr("msg_message_has_been_removed")},
      {400, QStringLiteral("bob"), json({{"isAdminDelete", true}}), tr("This message has been deleted by the admin.")},
      {700, kLogin, QString(), kLogin + QStringLiteral(" ") + tr("Added a new post")},
      {701, QStringLiteral("bob"), QString(), tr("%@ forwarded a post.").replace(QStringLiteral("%@"), "Bobby")},
      {701, kLogin, QString(), tr("You forwarded a post")},
      {130, QStringLiteral("bob"), json({{"conference_call_attendance", 2}}),
       tr("%@ leave conference call.").replace(QStringLiteral("%@"), "Bobby")},
      {130, kLogin, json({{"conference_call_attendance", 1}}),
       tr("%@ join conference call.").replace(QStringLiteral("%@"), self)},
      {0, QStringLiteral("bob"), json({{"msg", QStringLiteral("one\r\ntwo")}}), QStringLiteral("Bobby : one two")},
      {0, QStringLiteral("bob"), json({{"msg", QStringLiteral("<i>x</i>")}, {"parse_mode", QStringLiteral("HTML")}}),
       QStringLiteral("x")},
  };
  for (const Case& c : cases) {
    GroupChatPtr last = groupChat(c.kind, c.sender, c.payload);
    last->server_time = 1'700'600'000;
    // previewOf leaves the cell filled, so the next check reads the time of this same case, taken
    // from the message's server time.
    EXPECT_EQ(previewOf(group(303, QStringLiteral("Crew"), last)), c.expected) << "kind " << c.kind;
    EXPECT_EQ(cell.timeText(), StyleUtil::chatCellDateString(last->server_time)) << "kind " << c.kind;
  }

  // A sender the delegate knows only by account name is named from the member list.
  GroupInfoPtr g = group(304, QStringLiteral("Crew"), groupChat(2, QStringLiteral("cy")));
  g->memberList = QString::fromUtf8(
      QJsonDocument(QJsonArray{QJsonObject{{"userName", "cy"}, {"displayName", "Cy Member"}}}).toJson());
  EXPECT_EQ(previewOf(g), QStringLiteral("Cy Member : ") + tr("photo_message"));
}

// English notice sentences are their own keys; the row adds the one blank between name and text.
TEST_F(ChatTableCellGroupTest, EnglishNoticePreviewsReadAsTheirKeysWithOneBlank) {
  // The language has to be set before the rows are filled. The expected texts are written out
  // instead of built with tr(), so a doubled or missing blank between name and text would show up.
  BundleEx::setLanguage(QStringLiteral("en"));
  struct Case {
    int kind;
    QString payload;
    const char* expected;
  };
  const Case cases[] = {
      {130, json({{"conference_call_attendance", 2}}), "Bobby left the conference call."},
      {130, json({{"conference_call_attendance", 1}}), "Bobby joined the conference call."},
      {700, QString(), "Bobby Added a new post"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(previewOf(group(306, QStringLiteral("Crew"), groupChat(c.kind, QStringLiteral("bob"), c.payload))),
              QString::fromUtf8(c.expected));
  }
}

// With type 1 the sender is compared with the group's anonymous_name instead of the login.
// "shadow" therefore reads as the account itself, and any other sender tried here, even kLogin,
// reads as a ghost.
TEST_F(ChatTableCellGroupTest, AnonymousGroupsKnowTheAccountByItsNicknameAndOthersAsGhosts) {
  GroupInfoPtr g = group(305, QStringLiteral("Masks"), groupChat(2, QStringLiteral("shadow")));
  g->type = 1;
  g->anonymous_name = QStringLiteral("shadow");
  EXPECT_EQ(previewOf(g), tr("msg_last_message_sender_self") + QStringLiteral(" : ") + tr("photo_message"));
  g->lastMessage = groupChat(2, QStringLiteral("anonymous_42"));
  EXPECT_EQ(previewOf(g), tr("Ghost") + QStringLiteral(" : ") + tr("photo_message"));
  // The account's own name is not "own" in an anonymous group.
  g->lastMessage = groupChat(3, kLogin);
  EXPECT_EQ(previewOf(g), tr("Ghost") + QStringLiteral(" : ") + tr("voice_message"));
}

TEST_F(ChatTableCellGroupTest, KanbanCommentsNoticesAndConferenceChecks) {
  // This source returns the kind and the name it was given, so the preview reveals what the row
  // passes on: kind 903 from bob gives "k903/Bobby".
  ChatTableCellView::setKanbanContentSource(
      [](int kind, const QJsonObject&, const QString& name) { return QStringLiteral("k%1/%2").arg(kind).arg(name); });
  const QString self = tr("msg_last_message_sender_self");
  // Here the own prefix is followed by ": " without a blank before the colon, unlike the " : " of
  // the photo and voice previews. The 903 card from bob below has no prefix at all.
  EXPECT_EQ(previewOf(group(306, QStringLiteral("Crew"), groupChat(909, kLogin))),
            self + QStringLiteral(": k909/") + self);
  EXPECT_EQ(previewOf(group(306, QStringLiteral("Crew"), groupChat(903, QStringLiteral("bob")))),
            QStringLiteral("k903/Bobby"));

  // Comments name the post's creator.
  names.names.insert(QStringLiteral("dee"), QStringLiteral("Dee"));
  // The creator decides the wording: the account's own post, a post of someone named through the
  // table, or, when creator_name is missing, just a post.
  EXPECT_EQ(previewOf(group(306, QStringLiteral("Crew"), groupChat(702, kLogin, json({{"creator_name", kLogin}})))),
            tr("You commented on your post."));
  EXPECT_EQ(previewOf(group(306, QStringLiteral("Crew"), groupChat(702, kLogin, json({{"creator_name", "dee"}})))),
            tr("You commented on %@\u2019s post").replace(QStringLiteral("%@"), QStringLiteral("Dee")));
  // The sentence has two "%@". The first replacement matches the one before "commented" and puts
  // in the sender; only then does the second fill what is left with the creator. Replacing "%@"
  // straight away would put Dee in both places.
  EXPECT_EQ(previewOf(group(306, QStringLiteral("Crew"),
                            groupChat(702, QStringLiteral("bob"), json({{"creator_name", "dee"}})))),
            tr("%@ commented on %@'s post.")
                .replace(QStringLiteral("%@ commented"), QStringLiteral("Bobby commented"))
                .replace(QStringLiteral("%@"), QStringLiteral("Dee")));
  // A comment on a post whose creator is not named reads as a comment on a post, not on "'s post".
  EXPECT_EQ(previewOf(group(306, QStringLiteral("Crew"), groupChat(702, kLogin, json({})))),
            tr("You commented on a post."));
  EXPECT_EQ(previewOf(group(306, QStringLiteral("Crew"), groupChat(702, QStringLiteral("bob"), json({})))),
            tr("%@ commented on a post.").replace(QStringLiteral("%@"), QStringLiteral("Bobby")));

  // A notice names members through the group and loses its line breaks; it is worked out once
  // per message, not at every paint.
  int lookups = 0;
  // Counts every name lookup, which makes it visible whether a notice was worded again or reused.
  // It also answers "Bob Notice" instead of "Bobby", so the source of the name can be told apart.
  Announce::setRetainedDisplayNameSource([&lookups](const QString&, const QString& name) -> std::optional<QString> {
    ++lookups;
    if (name == QStringLiteral("bob")) return QStringLiteral("Bob Notice");
    return std::nullopt;
  });
  const QString notice = json({{"actor", "bob"}, {"message", QStringLiteral("New\nName")}});
  GroupInfoPtr g = group(307, QStringLiteral("Crew"), groupChat(4, QStringLiteral("bob"), notice, 13));
  const QString expected =
      Announce::getGroupAnnounceString(notice, 13, kLogin, g).replace(QLatin1Char('\n'), QLatin1Char(' '));
  // Building the expected text looked up names as well, so the counter starts over and counts only
  // what the row does.
  lookups = 0;
  EXPECT_EQ(previewOf(g), expected);
  EXPECT_TRUE(expected.contains(QStringLiteral("Bob Notice")));
  EXPECT_FALSE(expected.contains(QLatin1Char('\n')));
  const int firstFill = lookups;
  EXPECT_GT(firstFill, 0);
  previewOf(g);
  previewOf(g);
  // previewOf resets the cell on each call, so the wording must survive prepareForReuse for the
  // count to stay the same.
  EXPECT_EQ(lookups, firstFill);
  // A message whose text changed is worded afresh.
  g->lastMessage->setText(json({{"actor", "bob"}, {"message", QStringLiteral("Other")}}));
  // The message object is the same one as before, so remembering the notice by object alone would
  // leave the old wording in place.
  previewOf(g);
  EXPECT_GT(lookups, firstFill);
}

// Follows one group through three states: a message that cannot be decoded, a draft over that
// message, and neither of the two.
TEST_F(ChatTableCellGroupTest, DraftsAndUndecryptableMessages) {
  GroupInfoPtr g = group(308, QStringLiteral("Crew"), groupChat(0, QStringLiteral("bob"), QStringLiteral("x"), -2));
  g->lastMessage->server_time = 1'700'700'000;
  // The failure text stands alone, without the "Bobby : " that a readable text message from bob
  // would have.
  EXPECT_EQ(previewOf(g), tr("msg_message_decode_fail"));
  EXPECT_EQ(cell.timeText(), StyleUtil::chatCellDateString(g->lastMessage->server_time));

  g->inputText = json({{"type", 0}, {"text", QStringLiteral("later")}});
  g->draftServerTime = 1'700'800'000;
  // A draft takes over the preview, its colour and the time. Its time is 100,000 seconds after the
  // message's, more than a day, so the two fall on different dates.
  EXPECT_EQ(previewOf(g), tr("Draft") + QStringLiteral(": later"));
  EXPECT_EQ(cell.lastMessageColor(), StyleUtil::colorWithHex(QStringLiteral("ff0000")));
  EXPECT_EQ(cell.timeText(), StyleUtil::chatCellDateString(g->draftServerTime));

  g->lastMessage.reset();
  g->inputText = QString();
  EXPECT_EQ(previewOf(g), QString());
  // draftServerTime is still set at this point, so the empty time shows that it counts only while
  // there is draft text.
  EXPECT_EQ(cell.timeText(), QString());
}

}  // namespace
