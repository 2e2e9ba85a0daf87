// The chat-list row filled from a one-to-one room or a broadcast list: name, preview by message
// kind, drafts, time, unread badge, mute and block, official mark, avatars (including a picture
// that arrives after the row was reused), select mode and reuse.
#include <QFile>
#include <QJsonArray>

#include "ChatTableCellSupport.h"
#include "platform/Deployment.h"
#include "ui/foundation/StyleUtil.h"

using namespace rowtest;

namespace {

// One row object serves the whole test, as in the list, so a value left over from an earlier fill
// shows up in a later expectation. Contact 7 is the peer, which is why the tests expect the key
// "7".
class ChatTableCellViewTest : public RowTest {
 protected:
  void SetUp() override {
    RowTest::SetUp();
    cell.setFeatures(features());
    peer = contact(7, QStringLiteral("pia"), QStringLiteral("Pia Peer"));
  }

  // The preview of a room with this last message.
  QString previewOf(const ChatPtr& last) {
    // Reuse comes before the fill so that colour, picture and text of the previous message can't
    // leak into this one. The features set on the row survive it, and the filled row stays
    // available for further checks after the call.
    cell.prepareForReuse();
    cell.setData(room(peer, last), false);
    return cell.lastMessageText();
  }

  ChatTableCellView cell;
  ContactPtr peer;
};

TEST_F(ChatTableCellViewTest, TheInterfaceTextsOfTheRowAreInTheLanguageTables) {
  for (const char* key : {"msg_last_message_sender_self",
                          "Draft",
                          "Deleted Account",
                          "photo_message",
                          "msg_message_has_been_removed",
                          "This message has been deleted by the admin.",
                          "Added a new post",
                          "You forwarded a post",
                          "%@ forwarded a post.",
                          "You commented on your post.",
                          "You commented on a post.",
                          "%@ commented on a post.",
                          "msg_loading",
                          "msg_unknow_announce_file",
                          "msg_invited",
                          "%@ leave conference call.",
                          "%@ join conference call.",
                          "related_messages",
                          "contain",
                          "File",
                          "msg_message_decode_fail",
                          "GIF",
                          "Sticker",
                          "voice_message",
                          "video_message",
                          "file_message",
                          "contact",
                          "msg_other_hide"}) {
    // The lookup returns this marker when a key has no entry. The key itself would not do as a
    // sign, since keys such as "File" or "Draft" may equal their own English text.
    const QString missing = QStringLiteral("<no text>");
    EXPECT_NE(BundleEx::localizedStringForKey(QString::fromUtf8(key), missing), missing) << key;
  }
}

// Several kinds share a label, for instance 2, 501 and 9 for a photo. For 700 to 702 the sender
// matters as well, and for 702 sent by the signed-in account so does creator_name: the own account
// there gives "your post", "zed" gives "a post". A comment by the peer reads the same even on the
// signed-in account's post. File messages show the general label and not the file name "a.pdf".
TEST_F(ChatTableCellViewTest, PreviewFollowsTheKindOfTheLastMessage) {
  const QString self = tr("msg_last_message_sender_self");
  const QString text = json({{"msg", QStringLiteral("hello")}});
  struct Case {
    int kind;
    QString sender;
    QString payload;
    QString expected;
  };
  const QList<Case> cases = {
      {2, QStringLiteral("pia"), QString(), tr("photo_message")},
      {501, QStringLiteral("pia"), QString(), tr("photo_message")},
      {9, QStringLiteral("pia"), QString(), tr("photo_message")},
      {400, QStringLiteral("pia"), QString(), tr("msg_message_has_been_removed")},
      {3, QStringLiteral("pia"), QString(), tr("voice_message")},
      {502, QStringLiteral("pia"), QString(), tr("voice_message")},
      {7, QStringLiteral("pia"), QString(), tr("GIF")},
      {503, QStringLiteral("pia"), QString(), tr("GIF")},
      {33, QStringLiteral("pia"), QString(), tr("Sticker")},
      {507, QStringLiteral("pia"), QString(), tr("msg_other_hide")},
      {6, QStringLiteral("pia"), QString(), tr("video_message")},
      {8, QStringLiteral("pia"), json({{"file_name", QStringLiteral("a.pdf")}}), tr("file_message")},
      {34, QStringLiteral("pia"), QString(), tr("contact")},
      {700, kLogin, QString(), self + QStringLiteral(" ") + tr("Added a new post")},
      {700, QStringLiteral("pia"), QString(), QStringLiteral("Pia Peer ") + tr("Added a new post")},
      {701, kLogin, QString(), tr("You forwarded a post")},
      {701, QStringLiteral("pia"), QString(), tr("%@ forwarded a post.").replace(QStringLiteral("%@"), "Pia Peer")},
      {702, kLogin, json({{"creator_name", kLogin}}), tr("You commented on your post.")},
      {702, kLogin, json({{"creator_name", QStringLiteral("zed")}}), tr("You commented on a post.")},
      {702, QStringLiteral("pia"), json({{"creator_name", kLogin}}),
       tr("%@ commented on a post.").replace(QStringLiteral("%@"), "Pia Peer")},
      {0, QStringLiteral("pia"), text, QStringLiteral("hello")},
      // Kind 905 is shown as any other kind: its text.
      {905, QStringLiteral("pia"), QString(), tr("Card")},
  };
  for (const Case& c : cases) {
    // The call fills the row, so the colour checked next belongs to the same case. The kind is
    // printed because the loop would otherwise not tell which case failed.
    EXPECT_EQ(previewOf(chat(c.kind, c.sender, c.payload)), c.expected) << "kind " << c.kind;
    EXPECT_EQ(cell.lastMessageColor(), StyleUtil::colorWithHex(QStringLiteral("8D92A6"))) << "kind " << c.kind;
  }
}

TEST_F(ChatTableCellViewTest, PlainTextLosesOnlyTheFirstKindOfLineBreakAndHtmlItsTags) {
  // The text contains "\r\n", so both of those become spaces while the lone "\n" before "c" stays.
  EXPECT_EQ(previewOf(chat(0, QStringLiteral("pia"), json({{"msg", QStringLiteral("a\r\nb\nc\r\nd")}}))),
            QStringLiteral("a b\nc d"));
  // Without "\r\n" in the text the turn goes to "\n": both become spaces and the "\r" between "b"
  // and "c" stays.
  EXPECT_EQ(previewOf(chat(0, QStringLiteral("pia"), json({{"msg", QStringLiteral("a\nb\rc\nd")}}))),
            QStringLiteral("a b\rc d"));
  // The expected text is taken from an equal message's own tag stripping, so the row has to agree
  // with the record whatever that does to the line break. The check after it makes sure that the
  // tag is really gone.
  EXPECT_EQ(
      previewOf(chat(0, QStringLiteral("pia"),
                     json({{"msg", QStringLiteral("<b>bold</b>\nline")}, {"parse_mode", QStringLiteral("HTML")}}))),
      chat(0, QStringLiteral("pia"),
           json({{"msg", QStringLiteral("<b>bold</b>\nline")}, {"parse_mode", QStringLiteral("HTML")}}))
          ->getHTMLMessageWithoutTag());
  EXPECT_FALSE(cell.lastMessageText().contains(QStringLiteral("<b>")));
}

// The text of a call is its plain duration, not JSON, and the status picks the wording: 0 from the
// own account is cancelled, 1 from the peer is missed, and 4 shows the "00:42" itself. The
// description follows two spaces in all three cases.
TEST_F(ChatTableCellViewTest, CallRecordsShowTheirDescriptionBehindAnAnsweredOrDeclinedPicture) {
  // A call the account placed and cancelled, one the peer placed and missed, and one answered.
  EXPECT_EQ(previewOf(chat(1, kLogin, QStringLiteral("00:42"), 0)), QStringLiteral("  ") + tr("call_history_canceled"));
  EXPECT_EQ(cell.lastMessageImageName(), QStringLiteral("decline"));
  EXPECT_EQ(previewOf(chat(1, QStringLiteral("pia"), QStringLiteral("00:42"), 1)),
            QStringLiteral("  ") + tr("call_history_missed"));
  EXPECT_EQ(cell.lastMessageImageName(), QStringLiteral("decline"));
  EXPECT_EQ(previewOf(chat(1, QStringLiteral("pia"), QStringLiteral("00:42"), 4)), QStringLiteral("  00:42"));
  EXPECT_EQ(cell.lastMessageImageName(), QStringLiteral("answer"));
  // The next row has no picture before its text.
  previewOf(chat(0, QStringLiteral("pia"), json({{"msg", QStringLiteral("x")}})));
  // The picture name has to be emptied between fills, or a plain text would follow the "answer"
  // picture of the call before it.
  EXPECT_TRUE(cell.lastMessageImageName().isEmpty());
}

TEST_F(ChatTableCellViewTest, KanbanNoteAndNoticeLinesComeFromTheirSources) {
  // Until the kanban and note work register, the message's own text stands.
  EXPECT_EQ(previewOf(chat(901, QStringLiteral("pia"))), tr("Card"));
  EXPECT_EQ(previewOf(chat(711, QStringLiteral("pia"))), tr("Album"));

  // The calls are recorded so that the test can check what the row hands over as well as what it
  // shows.
  QList<std::tuple<int, QJsonObject, QString>> kanbanCalls;
  // The source gets the payload already parsed and a name ready for display: the "self" text for
  // the signed-in account, "Pia Peer" for the peer. It replaces the whole line, so the sender is
  // not put in front again.
  ChatTableCellView::setKanbanContentSource([&](int kind, const QJsonObject& payload, const QString& name) {
    kanbanCalls.append({kind, payload, name});
    return QStringLiteral("kanban %1 by %2").arg(kind).arg(name);
  });
  QList<std::pair<int, QString>> noteCalls;
  ChatTableCellView::setNoteAnnounceSource([&](int kind, const QJsonObject&, const QString& account) {
    noteCalls.append({kind, account});
    return QStringLiteral("note %1").arg(kind);
  });
  const QString payload = json({{"cardTitle", QStringLiteral("Ship it")}});
  // With the own account as sender the name argument is the localized "self" text, not the login
  // name or the login's display name.
  EXPECT_EQ(previewOf(chat(909, kLogin, payload)),
            QStringLiteral("kanban 909 by ") + tr("msg_last_message_sender_self"));
  EXPECT_EQ(previewOf(chat(900, QStringLiteral("pia"), payload)), QStringLiteral("kanban 900 by Pia Peer"));
  // Fatal, because first() below needs a non-empty list.
  ASSERT_EQ(kanbanCalls.size(), 2);
  EXPECT_EQ(std::get<1>(kanbanCalls.first()).value(QStringLiteral("cardTitle")).toString(), QStringLiteral("Ship it"));
  // Kinds 905 and 908 are not kanban lines here.
  previewOf(chat(905, QStringLiteral("pia"), payload));
  // The returned preview is dropped here; what counts is that the list of calls stays at two.
  previewOf(chat(908, QStringLiteral("pia"), payload));
  EXPECT_EQ(kanbanCalls.size(), 2);

  EXPECT_EQ(previewOf(chat(713, QStringLiteral("pia"))), QStringLiteral("note 713"));
  ASSERT_EQ(noteCalls.size(), 1);
  // Pia sent the message, yet the source receives the signed-in account: unlike the kanban source,
  // it is told who is reading and not who wrote.
  EXPECT_EQ(noteCalls.first().second, kLogin);

  // A system notice as Announce words it for the signed-in account, without a group.
  const QString notice = json({{"actor", QStringLiteral("pia")},
                               {"actorDisplayname", QStringLiteral("Pia")},
                               {"message", QStringLiteral("Team")}});
  EXPECT_EQ(previewOf(chat(4, QStringLiteral("pia"), notice, 13)),
            Announce::getGroupAnnounceString(notice, 13, kLogin, nullptr));
  // Comparing with the helper alone would also pass if both sides were empty.
  EXPECT_FALSE(cell.lastMessageText().isEmpty());
}

// Status -2 marks the message as undecryptable. The server time is 1,700,100,000 and the local
// time 40 days earlier, 1,696,644,000, so the two stay distinct. The server time is expected
// whether or not the row is marked.
TEST_F(ChatTableCellViewTest, UndecryptableRowsAndTheirTime) {
  const double serverTime = 1'700'100'000;
  ChatPtr broken = chat(0, QStringLiteral("pia"), QStringLiteral("cipher"), -2);
  broken->server_time = serverTime;
  broken->time = serverTime - 40 * 86400.0;
  EXPECT_EQ(previewOf(broken), tr("msg_message_decode_fail"));
  EXPECT_EQ(cell.timeText(), StyleUtil::chatCellDateString(serverTime));

  // Without the edition's marking the kind decides; a text row then shows what its text gives.
  cell.setFeatures(features(false, false));
  // The same message object is filled again, so the changed feature alone accounts for the
  // different preview.
  EXPECT_EQ(previewOf(broken), broken->getMessageString());
  EXPECT_EQ(cell.timeText(), StyleUtil::chatCellDateString(serverTime));
  ChatPtr image = chat(2, QStringLiteral("pia"), QString(), -2);
  EXPECT_EQ(previewOf(image), tr("photo_message"));
  // No server time: the local time.
  EXPECT_EQ(cell.timeText(), StyleUtil::chatCellDateString(image->time));
}

// The room has both a last message and a draft, which shows that the draft wins for text, colour
// and time. The draft is stored as JSON in inputText, and its "text" value is what follows the
// localized "Draft: ".
TEST_F(ChatTableCellViewTest, DraftsShowInRedOnlyWhileDraftSyncIsOn) {
  ChatRoomPtr r = room(peer, chat(0, QStringLiteral("pia"), json({{"msg", QStringLiteral("last")}})));
  r->inputText = json({{"type", 0}, {"text", QStringLiteral("half a thought")}});
  r->draftServerTime = 1'700'200'000;

  cell.setData(r, false);
  EXPECT_EQ(cell.lastMessageText(), tr("Draft") + QStringLiteral(": half a thought"));
  EXPECT_EQ(cell.lastMessageColor(), StyleUtil::colorWithHex(QStringLiteral("ff0000")));
  // The draft's own time, 1,700,200,000, stands in for the message's 1,700,000,000.
  EXPECT_EQ(cell.timeText(), StyleUtil::chatCellDateString(r->draftServerTime));
  cell.prepareForReuse();
  // Reuse has to restore the grey, or the next row without a draft would be painted in red.
  EXPECT_EQ(cell.lastMessageColor(), StyleUtil::colorWithHex(QStringLiteral("8D92A6")));

  // The record keeps its draft; with sync off the row passes over it and returns to the last
  // message, its grey colour included.
  cell.setFeatures(features(true));
  cell.setData(r, false);
  EXPECT_EQ(cell.lastMessageText(), QStringLiteral("last"));
  EXPECT_EQ(cell.lastMessageColor(), StyleUtil::colorWithHex(QStringLiteral("8D92A6")));
}

TEST_F(ChatTableCellViewTest, NameBadgeMuteAndBlock) {
  // The edited name takes precedence over the display name "Pia Peer", in the tool tip too.
  peer->editDisplayName = QStringLiteral("Pia (work)");
  cell.setData(room(peer, nullptr, 250), false);
  EXPECT_EQ(cell.nameText(), QStringLiteral("Pia (work)"));
  EXPECT_EQ(cell.toolTip(), QStringLiteral("Pia (work)"));
  // The key is the contact's id, not the room's, which is 107 here.
  EXPECT_EQ(cell.key(), QStringLiteral("7"));
  // No last message: no preview and no time; the count uncapped.
  EXPECT_EQ(cell.lastMessageText(), QString());
  EXPECT_EQ(cell.timeText(), QString());
  EXPECT_EQ(cell.badgeText(), QStringLiteral("250"));
  EXPECT_FALSE(cell.isBadgeHidden());
  EXPECT_TRUE(cell.isMuteHidden());
  EXPECT_TRUE(cell.isBlockHidden());

  cell.prepareForReuse();
  peer->mute = true;
  // A zero count hides the badge, and the mute icon appears on its own.
  cell.setData(room(peer, nullptr, 0), false);
  EXPECT_TRUE(cell.isBadgeHidden());
  EXPECT_FALSE(cell.isMuteHidden());

  // Blocked and muted: only the block icon.
  cell.prepareForReuse();
  peer->isBlock = true;
  cell.setData(room(peer), false);
  EXPECT_FALSE(cell.isBlockHidden());
  EXPECT_TRUE(cell.isMuteHidden());

  // A deleted account says so after its name and shows the record's deleted picture.
  QImage deletedPicture(4, 4, QImage::Format_ARGB32);
  deletedPicture.fill(Qt::magenta);
  // The provider answers just the deleted-account name and gives a null image for others, so a
  // matching picture proves which name was asked for.
  Contact::setApplicationImageProvider([&](const QString& name) {
    return name == QLatin1String(Contact::kDeletedAvatarImageName) ? deletedPicture : QImage();
  });
  cell.prepareForReuse();
  ContactPtr gone = contact(8, QStringLiteral("gone"), QStringLiteral("Gone Gus"));
  gone->isDelete = true;
  cell.setData(room(gone), false);
  // Taken out as soon as the row is filled: the lambda refers to the local picture, and the shared
  // tear-down does not reset this hook.
  Contact::setApplicationImageProvider({});
  EXPECT_EQ(cell.nameText(), QStringLiteral("Gone Gus (") + tr("Deleted Account") + QStringLiteral(")"));
  EXPECT_EQ(cell.avatarImageName(), QStringLiteral("ic_avatar_delete"));
  EXPECT_EQ(cell.avatarImage(), deletedPicture);
  // The deleted picture takes the place of the initials; the two are not shown together.
  EXPECT_TRUE(cell.isInitialsHidden());
}

TEST_F(ChatTableCellViewTest, AvatarByAccountKind) {
  peer->favorite = true;
  cell.setData(room(peer), false);
  EXPECT_FALSE(cell.isInitialsHidden());
  EXPECT_EQ(cell.initialsText(), QStringLiteral("P"));
  // The letter comes from the name but the colour from the account name, so a changed display name
  // leaves the colour as it was.
  EXPECT_EQ(cell.initialsColor(), StyleUtil::getAvatarBGColorByAccountName(QStringLiteral("pia")));
  // False means that no fixed picture was assigned. Initials leave it false, while the bot and
  // hideout pictures below set it.
  EXPECT_FALSE(cell.avatarImageSetup());
  EXPECT_FALSE(cell.isIdentityBadgeHidden());
  EXPECT_EQ(cell.identityBadgeImageName(), QStringLiteral("component_avatar_mark_personal_favorite"));

  // An empty search key: "U" on the account's colour.
  cell.prepareForReuse();
  ContactPtr nameless = contact(9, QStringLiteral("nobody"), QString());
  cell.setData(room(nameless), false);
  EXPECT_EQ(cell.initialsText(), QStringLiteral("U"));
  EXPECT_EQ(cell.initialsColor(), StyleUtil::getAvatarBGColorByAccountName(QStringLiteral("nobody")));
  // The previous contact was a favourite, so this also shows that its mark does not stay on the
  // reused row.
  EXPECT_TRUE(cell.isIdentityBadgeHidden());

  // A bot and the personal hideout get fixed pictures; refilling keeps them.
  cell.prepareForReuse();
  cell.setData(room(contact(10, QStringLiteral("@helper_bot"), QStringLiteral("Helper"))), false);
  EXPECT_EQ(cell.avatarImageName(), QStringLiteral("offcial_img"));
  EXPECT_TRUE(cell.avatarImageSetup());
  EXPECT_TRUE(cell.isInitialsHidden());
  cell.prepareForReuse();
  // The account name ends in the signed-in login, "row.owner". The record has no display name, so
  // the name comes from the language table.
  cell.setData(room(contact(11, QStringLiteral("#secretbase_row.owner"), QString())), false);
  EXPECT_EQ(cell.avatarImageName(), QStringLiteral("icon_contacts_personal"));
  EXPECT_TRUE(cell.avatarImageSetup());
  EXPECT_EQ(cell.nameText(), tr("Personal hideout"));

  // A temporary customer-service account, as the contact sync knows them.
  Contact::setTempCsdAccountCheck([](const Contact& c) { return c.accountName == QStringLiteral("csd.temp"); });
  cell.prepareForReuse();
  cell.setData(room(contact(12, QStringLiteral("csd.temp"), QStringLiteral("Support"))), false);
  // The fill has already used the check, so it can go before the expectation. The shared tear-down
  // does not clear it, and a later test would otherwise inherit it.
  Contact::setTempCsdAccountCheck({});
  EXPECT_EQ(cell.avatarImageName(), QStringLiteral("offcial_img"));

  // A room without contact: no key, initials "U", no name written, no icons.
  cell.prepareForReuse();
  // The message has a sender, "stranger", but the row does not borrow that as a name.
  cell.setData(room(nullptr, chat(0, QStringLiteral("stranger"), json({{"msg", QStringLiteral("hi")}}))), false);
  EXPECT_EQ(cell.key(), QString());
  EXPECT_EQ(cell.initialsText(), QStringLiteral("U"));
  EXPECT_EQ(cell.nameText(), QString());
  EXPECT_TRUE(cell.isBlockHidden());
  EXPECT_TRUE(cell.isMuteHidden());
}

// Plays the loader by hand. A picture that is not loaded yet leaves its callback in the pending
// table, and the test calls it at a moment of its choosing, so the late arrival needs no timing or
// event loop.
TEST_F(ChatTableCellViewTest, APictureAtHandIsShownAndALatePictureOnlyForTheSameChat) {
  QHash<QString, ChatTableCellView::AvatarArrived> pending;
  QHash<QString, QImage> loaded;
  // The two ways a picture can come: returned at once when loaded, otherwise a null image now and
  // the kept callback later.
  ChatTableCellView::setAvatarImageProvider([&](const QString& key, ChatTableCellView::AvatarArrived arrived) {
    if (loaded.contains(key)) return loaded.value(key);
    pending.insert(key, std::move(arrived));
    return QImage();
  });
  QList<std::pair<QString, bool>> told;
  // The handler hears of each arrival with the key the picture was asked for and whether the row
  // took it, including the arrivals that the row turned down.
  cell.setAvatarArrivedHandler([&](const QString& key, bool applied) { told.append({key, applied}); });
  QImage piaPhoto(8, 8, QImage::Format_ARGB32);
  piaPhoto.fill(Qt::red);

  // The row shows Pia's initials while her picture loads...
  peer->photoKey = QStringLiteral("photo-pia");
  cell.setData(room(peer), false);
  EXPECT_FALSE(cell.isInitialsHidden());
  ASSERT_TRUE(pending.contains(QStringLiteral("photo-pia")));

  // ...then the shared row object is reused for Quinn before Pia's picture comes.
  ContactPtr quinn = contact(21, QStringLiteral("quinn"), QStringLiteral("Quinn"));
  cell.prepareForReuse();
  cell.setData(room(quinn), false);
  // take() removes the entry before the callback runs, so a later fill that asks again is seen as
  // a new request. The row's key is now 21 while the picture was asked for key 7, so it is dropped
  // and reported as (7, false).
  pending.take(QStringLiteral("photo-pia"))(piaPhoto);
  EXPECT_TRUE(cell.avatarImage().isNull());
  EXPECT_FALSE(cell.isInitialsHidden());
  EXPECT_EQ(cell.initialsText(), QStringLiteral("Q"));
  ASSERT_EQ(told.size(), 1);
  EXPECT_EQ(told.first(), std::make_pair(QStringLiteral("7"), false));

  // For the chat the row still shows, the picture replaces the initials.
  loaded.clear();
  cell.prepareForReuse();
  // Nothing was stored as loaded, so this fill asks for the same photo key again and leaves a new
  // callback.
  cell.setData(room(peer), false);
  pending.take(QStringLiteral("photo-pia"))(piaPhoto);
  EXPECT_EQ(cell.avatarImage(), piaPhoto);
  EXPECT_TRUE(cell.isInitialsHidden());
  // A loaded picture does not count as a fixed one, even though it hides the initials in the same
  // way.
  EXPECT_FALSE(cell.avatarImageSetup());
  EXPECT_EQ(told.last(), std::make_pair(QStringLiteral("7"), true));

  // Once loaded, the picture is there at the next fill.
  loaded.insert(QStringLiteral("photo-pia"), piaPhoto);
  cell.prepareForReuse();
  cell.setData(room(peer), false);
  EXPECT_EQ(cell.avatarImage(), piaPhoto);
  EXPECT_TRUE(cell.isInitialsHidden());

  // A row that is gone is not touched; an unusable key asks for nothing.
  pending.clear();
  {
    // The block ends the row's life while its request is still open. The callback outlives it and
    // must notice that when it is called below.
    ChatTableCellView shortLived;
    ContactPtr rae = contact(22, QStringLiteral("rae"), QStringLiteral("Rae"));
    rae->photoKey = QStringLiteral("photo-rae");
    shortLived.setData(room(rae), false);
  }
  ASSERT_TRUE(pending.contains(QStringLiteral("photo-rae")));
  pending.take(QStringLiteral("photo-rae"))(piaPhoto);
  quinn->photoKey = QStringLiteral("NEED_CHECK_PHOTO");
  cell.prepareForReuse();
  cell.setData(room(quinn), false);
  // Rae's entry was taken out above, so an empty table shows that this placeholder key reached no
  // provider.
  EXPECT_TRUE(pending.isEmpty());
}

TEST_F(ChatTableCellViewTest, OfficialMarkComesFromTheServiceFlagOrTheConfiguredAccountNeverADisplayName) {
  // Anyone may call themselves after the product.
  ContactPtr pretender = contact(30, QStringLiteral("mallory"), QStringLiteral("Brisvane Official Support"));
  cell.setData(room(pretender), false);
  EXPECT_TRUE(cell.isOfficialIconHidden());
  // The name starts at 12 without the official mark and at 32 with it, which leaves 20 for the
  // icon.
  EXPECT_EQ(cell.nameLeading(), 12);

  // The service marks official accounts; bots are shown as official too.
  ContactPtr flagged = contact(31, QStringLiteral("news"), QStringLiteral("News"));
  flagged->official = 1;
  cell.prepareForReuse();
  cell.setData(room(flagged), false);
  EXPECT_FALSE(cell.isOfficialIconHidden());
  EXPECT_EQ(cell.officialIconImageName(), QStringLiteral("icon_addcontacts_official_active"));
  EXPECT_EQ(cell.nameLeading(), 32);
  cell.prepareForReuse();
  cell.setData(room(contact(32, QStringLiteral("@bot"), QStringLiteral("Bot"))), false);
  EXPECT_FALSE(cell.isOfficialIconHidden());
  EXPECT_EQ(cell.officialIconImageName(), QStringLiteral("icon_addcontacts_official_active"));

  // The product's own account is the one the deployment names.
  quint64 generation = 0;
  // Starts from the settings in force and changes one entry, so everything else the deployment
  // configures keeps its value during the test.
  QVariantMap settings = platform::Deployment::allSettings(generation);
  // The setting has capitals and the contact below is all lower case, so the match has to ignore
  // case.
  settings.insert(QStringLiteral("officialAccountName"), QStringLiteral("Brisvane.Team"));
  const QString file = testsupport::writeFreshFile(QStringLiteral("deployment"), QStringLiteral("deployment.json"),
                                                   QJsonDocument(QJsonObject::fromVariantMap(settings)).toJson());
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(file));
  // The override outlives the test body unless it is undone, and the shared tear-down does not do
  // that. A destructor runs even when an assertion leaves the function early; the empty path ends
  // the override.
  struct Restore {
    ~Restore() { platform::Deployment::overrideConfigurationFile(QString()); }
  } restore;
  cell.prepareForReuse();
  cell.setData(room(contact(33, QStringLiteral("brisvane.team"), QStringLiteral("Team"))), false);
  EXPECT_FALSE(cell.isOfficialIconHidden());
  // The configured account has a picture of its own, different from the one for accounts flagged
  // by the service.
  EXPECT_EQ(cell.officialIconImageName(), QStringLiteral("icon_sign_official_brisvane"));
  cell.prepareForReuse();
  cell.setData(room(pretender), false);
  // Naming an official account in the deployment must not make the look-alike display name count.
  EXPECT_TRUE(cell.isOfficialIconHidden());
}

// The room has no last message, so both preview and time must come from lastAnnounce. The subject
// goes in brackets on a line of its own, and that line break stays in the preview.
TEST_F(ChatTableCellViewTest, AnnouncementRoomsPreviewTheirAnnouncement) {
  ChatRoomPtr r = room(contact(40, QStringLiteral("system"), QStringLiteral("Notices")));
  r->type = ChatRoom::kTypeAnnounce;
  auto announce = std::make_shared<Announce>();
  announce->subject = QStringLiteral("Maintenance");
  announce->content = QStringLiteral("Tonight at ten");
  announce->messageType = 0;
  announce->time = 1'700'300'000;
  r->lastAnnounce = announce;
  cell.setData(r, false);
  EXPECT_EQ(cell.lastMessageText(), QStringLiteral("[Maintenance]\nTonight at ten"));
  EXPECT_EQ(cell.timeText(), StyleUtil::chatCellDateString(announce->time));

  // The room shares the announcement object, so changing it and filling again is enough for each
  // further case. These fills run without a reuse in between.
  announce->messageType = 102;
  cell.setData(r, false);
  EXPECT_EQ(cell.lastMessageText(), tr("photo_message"));
  announce->messageType = 103;
  // For kind 103 the status decides: -1 reads as still loading, 0 as an unknown file.
  announce->status = -1;
  cell.setData(r, false);
  EXPECT_EQ(cell.lastMessageText(), tr("msg_loading"));
  announce->status = 0;
  cell.setData(r, false);
  EXPECT_EQ(cell.lastMessageText(), tr("msg_unknow_announce_file"));
}

// A list row is filled from a Tag and has no contact behind it, so neither initials nor a picture
// are expected. Its name carries the member count, as in "Family (4)".
TEST_F(ChatTableCellViewTest, BroadcastListRows) {
  auto list = std::make_shared<Tag>();
  list->tag_id = 5;
  list->tag_name = QStringLiteral("Family");
  list->member_count = 4;
  auto last = std::make_shared<BroadcastChat>();
  last->messageType = 0;
  last->sender = kLogin;
  last->setText(json({{"msg", QStringLiteral("dinner\nat 7")}}));
  last->sendStatus = 2;
  last->time = 1'700'400'000;
  list->lastMessage = last;

  cell.setData(list, false);
  EXPECT_EQ(cell.nameText(), QStringLiteral("Family (4)"));
  // Text in a list is introduced by the "self" wording and " : ", which the one-to-one preview of
  // a text does not have. The line break turns into a space as it does there.
  EXPECT_EQ(cell.lastMessageText(), tr("msg_last_message_sender_self") + QStringLiteral(" : dinner at 7"));
  EXPECT_EQ(cell.timeText(), StyleUtil::chatCellDateString(last->time));
  EXPECT_TRUE(cell.isBadgeHidden());
  EXPECT_TRUE(cell.isInitialsHidden());
  EXPECT_TRUE(cell.isIdentityBadgeHidden());
  EXPECT_TRUE(cell.avatarImage().isNull());

  list->haveExpiredMessages = true;
  last->messageType = 33;
  cell.prepareForReuse();
  cell.setData(list, false);
  // Expired messages are signalled by "!" in the same badge that shows the unread count for rooms.
  EXPECT_EQ(cell.badgeText(), QStringLiteral("!"));
  EXPECT_FALSE(cell.isBadgeHidden());
  // The sticker label stands alone, without the "self" prefix that the text preview had.
  EXPECT_EQ(cell.lastMessageText(), tr("Sticker"));
}

TEST_F(ChatTableCellViewTest, SelectModeCheckBoxAndReuse) {
  cell.setSelectMode(true);
  // Select mode moves the avatar from 10 to 60, which makes 50 of room for the check box. It works
  // on a row that has not been filled yet.
  EXPECT_EQ(cell.avatarLeading(), 60);
  EXPECT_FALSE(cell.isCheckBoxHidden());
  EXPECT_EQ(cell.checkBoxImageName(), QStringLiteral("button_control_checkbox_off"));
  cell.setSelected(true);
  EXPECT_EQ(cell.checkBoxImageName(), QStringLiteral("button_control_checkbox_on"));
  cell.setSelectMode(false);
  EXPECT_EQ(cell.avatarLeading(), 10);
  EXPECT_TRUE(cell.isCheckBoxHidden());

  // Everything a row showed is gone after reuse, its name included: one row object paints every
  // row, and a room without a contact writes no name of its own.
  peer->official = 1;
  peer->mute = true;
  peer->favorite = true;
  // The room turns on as much as it can at once, with official mark, mute, favourite, preview and
  // a badge of 3, so that the checks after reuse have something to find.
  ChatRoomPtr r = room(peer, chat(0, QStringLiteral("pia"), json({{"msg", QStringLiteral("hi")}})), 3);
  cell.setData(r, false);
  cell.prepareForReuse();
  EXPECT_EQ(cell.key(), QString());
  EXPECT_EQ(cell.nameText(), QString());
  EXPECT_EQ(cell.toolTip(), QString());
  EXPECT_EQ(cell.lastMessageText(), QString());
  EXPECT_EQ(cell.timeText(), QString());
  EXPECT_TRUE(cell.isBadgeHidden());
  EXPECT_TRUE(cell.isMuteHidden());
  EXPECT_TRUE(cell.isOfficialIconHidden());
  // The indent has to return together with the icon, or the next name would start at 32 behind an
  // empty space.
  EXPECT_EQ(cell.nameLeading(), 12);
  EXPECT_TRUE(cell.isIdentityBadgeHidden());
  EXPECT_EQ(cell.initialsText(), QString());
  EXPECT_TRUE(cell.avatarImage().isNull());
  cell.setData(room(nullptr, chat(0, QStringLiteral("x"), json({{"msg", QStringLiteral("y")}}))), false);
  EXPECT_EQ(cell.nameText(), QString());

  // Another kind of object changes nothing.
  cell.setData(r, false);
  // The row object wraps a null room. No reuse comes before it, because that would empty the row
  // and hide whether this fill left the shown chat alone.
  cell.setData(chatlist::ChatListRow(ChatRoomPtr()), false);
  EXPECT_EQ(cell.nameText(), QStringLiteral("Pia Peer"));
  EXPECT_EQ(cell.key(), QStringLiteral("7"));
}

}  // namespace
