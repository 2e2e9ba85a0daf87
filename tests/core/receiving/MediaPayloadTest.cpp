// Received media and notice payloads stored by kind into the account's real database: stored
// text, kind, status, album rows, unsafe names, the download servicer's voice fetch.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "LogCapture.h"
#include "MediaTestSupport.h"
#include "core/rooms/AlbumMedia.h"

namespace {

using namespace mediatest;

// The tests share one pattern: receivedChat or receivedGroupChat makes a row, decoded feeds it a
// payload, and the row is read back by its chat id. A deleted row reads back as null.
// Notifications, list entries and download requests pile up across the steps of a test until
// clearRecords is called, so the counts below depend on where that call stands.
class MediaPayloadTest : public MediaTest {};

TEST_F(MediaPayloadTest, ImageIsStoredWithItsOwnKeysAndShown) {
  const QJsonObject tap{{"type", "uri"}, {"uri", "https://example.org"}, {"label", "open"}};
  struct Case {
    const char* name;
    QJsonObject payload;
    QJsonObject expected;
  };
  // In the first case both the key pair and the URL pair are present: the keys are stored and the
  // URLs dropped. The paths from the payload are replaced by empty strings in both cases, and
  // "other" disappears. In the second case a width without a height, an empty msg and a tap_action
  // without a label are left out.
  const std::vector<Case> cases = {
      {"both pairs: keys win, names and unknown keys dropped",
       {{"thumb_key", "t1"},
        {"image_key", "i1"},
        {"preview_image_url", "https://files.example/t"},
        {"original_image_url", "https://files.example/i"},
        {"thumb_path", "../../../etc/passwd"},
        {"image_path", "/tmp/evil"},
        {"zip_password", "pw"},
        {"image_width", 10},
        {"image_height", 20},
        {"msg", "caption"},
        {"tap_action", tap},
        {"image_full_display", 1},
        {"other", "x"}},
       {{"thumb_key", "t1"},
        {"thumb_path", ""},
        {"image_key", "i1"},
        {"image_path", ""},
        {"zip_password", "pw"},
        {"image_width", 10},
        {"image_height", 20},
        {"msg", "caption"},
        {"tap_action", tap},
        {"image_full_display", 1}}},
      {"URL pair; width alone, empty caption and a label-less action left out",
       {{"preview_image_url", "https://files.example/t"},
        {"original_image_url", "https://files.example/i"},
        {"image_width", 10},
        {"msg", ""},
        {"tap_action", QJsonObject{{"type", "postback"}, {"data", "d"}}},
        {"gif_key", "g1"}},
       {{"preview_image_url", "https://files.example/t"},
        {"thumb_path", ""},
        {"original_image_url", "https://files.example/i"},
        {"image_path", ""},
        {"gif_key", "g1"},
        {"gif_path", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the notification of the first case would still be counted in the second, and
    // the check for exactly one would fail.
    clearRecords();
    const ChatPtr chat = receivedChat(Chat::kTypeImage);
    decoded(chat, c.payload);
    const ChatPtr stored = Chat::readEvenHide(chat->chatId());
    ASSERT_TRUE(stored);
    // Whole objects are compared, so a key that slips through from the payload fails the test just
    // as a missing one does.
    EXPECT_EQ(parsed(stored->text()), c.expected);
    EXPECT_EQ(stored->messageType, Chat::kTypeImage);
    EXPECT_EQ(stored->sendStatus, 0);
    EXPECT_EQ(stored->show, 1);
    ASSERT_EQ(notifications().size(), 1u);
    EXPECT_EQ(notifications()[0].msgType, 2);
  }
}

TEST_F(MediaPayloadTest, ScheduledImageTakesTheScheduleKeys) {
  const ChatPtr chat = receivedChat(Chat::kTypeImage);
  // Only the first schedule key is set, so "s1" replaces the thumb key while image_key and gif_key
  // keep the values of the payload.
  chat->scheduleFileKey1 = QStringLiteral("s1");
  decoded(chat, {{"thumb_key", "t1"}, {"image_key", "i1"}, {"gif_key", "g1"}});
  const ChatPtr stored = Chat::readEvenHide(chat->chatId());
  ASSERT_TRUE(stored);
  const QJsonObject text = parsed(stored->text());
  EXPECT_EQ(text.value("thumb_key").toString(), QStringLiteral("s1"));
  EXPECT_EQ(text.value("image_key").toString(), QStringLiteral("i1"));
  EXPECT_EQ(text.value("gif_key").toString(), QStringLiteral("g1"));
}

TEST_F(MediaPayloadTest, UnusablePayloadsDeleteTheRow) {
  struct Case {
    int kind;
    QJsonObject payload;
  };
  // A key for one half and a URL for the other make no usable pair, neither for an image nor for a
  // video. A voice needs a key or a URL, a file needs a name and a size above 0, a gif its key, a
  // sticker its productId. Kind 701 refuses the same three keys that kind 700 accepts further
  // down, and 710 is refused here without the "payload" key it has there.
  const std::vector<Case> cases = {
      {Chat::kTypeImage, {{"thumb_key", "t"}, {"original_image_url", "https://x/i"}}},
      {Chat::kTypeVoice, {{"voice_duration", 1000}}},
      {Chat::kTypeVideo, {{"thumb_key", "t"}, {"video_url", "https://x/v"}}},
      {Chat::kTypeFile, {{"file_key", "f"}, {"file_name", "a.pdf"}, {"file_size", 0}}},
      {Chat::kTypeFile, {{"file_key", "f"}, {"file_size", 10}}},
      {Chat::kTypeGif, {{"zip_password", "p"}}},
      {Chat::kTypeSticker, {{"stickerId", "s"}}},
      {701, {{"note_id", 1}, {"msg", "m"}, {"creator_name", "carol"}}},
      {710, {{"noteId", 1}, {"type", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const ChatPtr chat = receivedChat(c.kind);
    decoded(chat, c.payload);
    // The read finds hidden rows too, so null means the row is gone and not merely kept out of
    // sight.
    EXPECT_FALSE(Chat::readEvenHide(chat->chatId()));
  }
  // The voice case is refused before its download is asked for.
  EXPECT_TRUE(downloads->asked.empty());
}

TEST_F(MediaPayloadTest, AlbumPhotosBecomeItemsOfOneAlbumRow) {
  const QString albumId = QStringLiteral("album-1");
  std::vector<ChatPtr> photos;
  // The photos arrive out of order, 2 then 0 then 1, followed by a second photo with index 0.
  for (int index : {2, 0, 1, 0}) {
    const ChatPtr photo = receivedChat(Chat::kTypeImage);
    // True only in the fourth round. photos[1] is the earlier photo with index 0, so the last one
    // shares both its global id and its index. The id must be set before decoded, which is where
    // the photo is turned into an album item.
    if (photos.size() == 3) photo->global_id = photos[1]->global_id;  // the same photo again
    photos.push_back(photo);
    decoded(photo, {{"thumb_key", QStringLiteral("t%1").arg(index)},
                    {"image_key", QStringLiteral("i%1").arg(index)},
                    {"album_id", albumId},
                    {"album_index", index}});
    // Holds for the repeated photo as well: once handled, no photo of the album keeps a row of its
    // own.
    EXPECT_FALSE(Chat::readEvenHide(photo->chatId()));
  }
  ChatPtr album;
  // The album row is found by the album id itself, which serves as its unique id.
  inDB([&](Connection& db) { album = Chat::readByUniqueID(albumId, std::nullopt, db); });
  ASSERT_TRUE(album);
  EXPECT_EQ(album->messageType, Chat::kTypeAlbum);
  EXPECT_EQ(album->sendStatus, 3);
  EXPECT_EQ(album->show, 1);
  // The row carries no media data; the keys of the photos are in the items, each with its own
  // text.
  EXPECT_EQ(parsed(album->text()), QJsonObject());
  EXPECT_EQ(album->sender, peer);

  QList<AlbumMediaPtr> items;
  inDB([&](Connection& db) { items = AlbumMedia::loadMediaByAlbumId(albumId, 1, db); });
  // Four photos were handed in and three items exist, because the repeated global id adds no
  // second item.
  ASSERT_EQ(items.size(), 3);
  for (int i = 0; i < 3; ++i) {
    // Items come back in the order of album_index and not of arrival: items[0] holds "t0" although
    // "t2" came first.
    EXPECT_EQ(items[i]->album_index, i);
    EXPECT_EQ(parsed(items[i]->text()).value("thumb_key").toString(), QStringLiteral("t%1").arg(i));
    EXPECT_EQ(items[i]->sendStatus, 3);
  }
  // The album road notifies nobody.
  EXPECT_TRUE(notifications().empty());

  // A photo whose album id is no text is a single image.
  const ChatPtr single = receivedChat(Chat::kTypeImage);
  // The album id is the number 5 and not a string, so the album road is not taken and the photo
  // keeps its own visible row.
  decoded(single, {{"thumb_key", "t"}, {"image_key", "i"}, {"album_id", 5}, {"album_index", 0}});
  const ChatPtr stored = Chat::readEvenHide(single->chatId());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->messageType, Chat::kTypeImage);
  EXPECT_EQ(stored->show, 1);
}

// The closed group stops the photo before an album is made: neither the photo row nor an album row
// with id "a" may be left behind.
TEST_F(MediaPayloadTest, GroupAlbumPhotoOfAClosedGroupIsDeleted) {
  const GroupChatPtr photo = receivedGroupChat(Chat::kTypeImage, peer, 999);
  decoded(photo, {{"thumb_key", "t"}, {"image_key", "i"}, {"album_id", "a"}, {"album_index", 0}});
  EXPECT_FALSE(GroupChat::readEvenHide(photo->chatId()));
  GroupChatPtr album;
  inDB([&](Connection& db) { album = GroupChat::readByUniqueID(QStringLiteral("a"), std::nullopt, db); });
  EXPECT_FALSE(album);
}

TEST_F(MediaPayloadTest, VoiceIsStoredWaitingAndItsDownloadAsked) {
  const ChatPtr chat = receivedChat(Chat::kTypeVoice);
  // The duration is stored divided by 1000, so 1500 becomes 1.5. The voice_path sent along is
  // replaced by an empty string, which stays until a download has put the file in place.
  decoded(chat, {{"voice_key", "v1"}, {"voice_duration", 1500}, {"zip_password", "pw"}, {"voice_path", "../x"}});
  const ChatPtr stored = Chat::readEvenHide(chat->chatId());
  ASSERT_TRUE(stored);
  EXPECT_EQ(parsed(stored->text()),
            (QJsonObject{{"voice_key", "v1"}, {"voice_path", ""}, {"voice_duration", 1.5}, {"zip_password", "pw"}}));
  // Status -1 with show 0 is the waiting state: the row stays hidden and nobody is notified until
  // the voice completion runs.
  EXPECT_EQ(stored->sendStatus, -1);
  EXPECT_EQ(stored->show, 0);
  ASSERT_EQ(downloads->asked.size(), 1u);
  EXPECT_EQ(downloads->asked[0]->chatId(), chat->chatId());
  EXPECT_TRUE(notifications().empty());

  const ChatPtr byUrl = receivedChat(Chat::kTypeVoice);
  // A URL alone is enough, and a missing duration does not make the payload unusable.
  decoded(byUrl, {{"voice_url", "https://files.example/v"}});
  const ChatPtr storedUrl = Chat::readEvenHide(byUrl->chatId());
  ASSERT_TRUE(storedUrl);
  const QJsonObject text = parsed(storedUrl->text());
  EXPECT_TRUE(text.contains("voice_url"));
  EXPECT_FALSE(text.contains("voice_key"));
  EXPECT_EQ(text.value("voice_duration").toDouble(), 0.0);
  // Nothing was cleared since the first voice, so 2 means one request for each of the two rows.
  EXPECT_EQ(downloads->asked.size(), 2u);
}

TEST_F(MediaPayloadTest, VideoIsStoredAndFinishedWithoutDownload) {
  const ChatPtr chat = receivedChat(Chat::kTypeVideo);
  // There is a thumb_key but no key for the video, so the URL pair is taken and the lone thumb_key
  // is dropped. The duration 2500 becomes 2.5, and video_path is emptied like the other paths.
  decoded(chat, {{"thumb_key", "t"},
                 {"preview_image_url", "https://files.example/t"},
                 {"video_url", "https://files.example/v"},
                 {"video_duration", 2500},
                 {"video_size", 4096},
                 {"video_path", "/etc/shadow"}});
  const ChatPtr stored = Chat::readEvenHide(chat->chatId());
  ASSERT_TRUE(stored);
  EXPECT_EQ(parsed(stored->text()), (QJsonObject{{"preview_image_url", "https://files.example/t"},
                                                 {"thumb_path", ""},
                                                 {"video_url", "https://files.example/v"},
                                                 {"video_path", ""},
                                                 {"video_duration", 2.5},
                                                 {"video_size", 4096}}));
  // Unlike a voice, a video is shown and notified at once, with no file fetched first; its two
  // paths are still empty at that point.
  EXPECT_EQ(stored->sendStatus, 0);
  EXPECT_EQ(stored->show, 1);
  ASSERT_EQ(notifications().size(), 1u);
  EXPECT_EQ(notifications()[0].msgType, 6);
  EXPECT_TRUE(downloads->asked.empty());
}

TEST_F(MediaPayloadTest, FileIsStoredFinishedAndNotifiedOnlyWhileUnread) {
  const ChatPtr chat = receivedChat(Chat::kTypeFile);
  // file_size arrives as the text "2048" and is stored as the number 2048. ori_path, file_path and
  // expired are written by the receiving side, whatever the payload says about file_path.
  decoded(chat, {{"file_key", "f1"}, {"file_name", "report.pdf"}, {"file_size", "2048"}, {"file_path", "/etc/x"}});
  const ChatPtr stored = Chat::readEvenHide(chat->chatId());
  ASSERT_TRUE(stored);
  EXPECT_EQ(parsed(stored->text()), (QJsonObject{{"file_key", "f1"},
                                                 {"file_name", "report.pdf"},
                                                 {"file_size", 2048},
                                                 {"ori_path", ""},
                                                 {"file_path", ""},
                                                 {"expired", 0}}));
  EXPECT_EQ(stored->sendStatus, 2);
  EXPECT_EQ(stored->show, 1);
  ASSERT_EQ(notifications().size(), 1u);
  EXPECT_EQ(notifications()[0].msgType, 8);
  // The room is fetched again after the message was handled, to see that its last received message
  // id moved to this row.
  ChatRoomPtr reread = ChatRoom::getOrCreateChatRoomByAccountName(peer, ChatRoom::kTypePerson);
  ASSERT_TRUE(reread);
  EXPECT_EQ(reread->lastReceiveMessageId, *chat->chatId());

  clearRecords();
  // Marks the topic from here on, which is why the first file above was notified and this one is
  // stored with readCount 1 and stays silent.
  readElsewhere(userTopic());
  const ChatPtr read = receivedChat(Chat::kTypeFile);
  decoded(read, {{"file_url", "https://files.example/f"}, {"file_name", "b.txt"}, {"file_size", 5}});
  EXPECT_EQ(Chat::readEvenHide(read->chatId())->readCount, 1);
  EXPECT_TRUE(notifications().empty());

  const ChatPtr own = receivedChat(Chat::kTypeFile, accountName);
  decoded(own, {{"file_key", "f"}, {"file_name", "c.txt"}, {"file_size", 5}});
  // An own file ends at status 2, the same as one from the peer.
  EXPECT_EQ(Chat::readEvenHide(own->chatId())->sendStatus, 2);
  EXPECT_TRUE(notifications().empty());
}

TEST_F(MediaPayloadTest, UnsafeFileNamesAreRefusedAndTheRowStoredSafely) {
  struct Case {
    QJsonValue name;
    QString kept;
  };
  // What is kept is the part after the last separator, and a backslash counts as one too:
  // "..\..\boot.ini" gives "boot.ini". A leading dot survives, as in ".bashrc". Where that last
  // part is "..", the name becomes "file".
  const std::vector<Case> cases = {
      {QStringLiteral("../../.bashrc"), QStringLiteral(".bashrc")},
      {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
      {QStringLiteral("..\\..\\boot.ini"), QStringLiteral("boot.ini")},
      {QStringLiteral("dir/.."), QStringLiteral("file")},
      {QStringLiteral(".."), QStringLiteral("file")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toString().toStdString());
    // A new capture for each case, so that the single refusal line counted below belongs to this
    // name alone.
    testlog::LogCapture log;
    const ChatPtr chat = receivedChat(Chat::kTypeFile);
    decoded(chat, {{"file_key", "f1"}, {"file_name", c.name}, {"file_size", 10}});
    const ChatPtr stored = Chat::readEvenHide(chat->chatId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(parsed(stored->text()).value("file_name").toString(), c.kept);
    // Refusing the name does not refuse the file: the row is finished as usual, only under the
    // kept name.
    EXPECT_EQ(stored->sendStatus, 2);
    const QStringList refused = log.lines(QStringLiteral("decodeSuccess_handleFileMessageDeocdeSuccess refused"));
    EXPECT_EQ(refused.size(), 1);
    // No captured line may contain the name as it was sent. For the case ".." this means that any
    // log line with two dots in a row fails the test.
    for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(c.name.toString())) << line.toStdString();
  }
}

TEST_F(MediaPayloadTest, GifAndStickerKeepTheirOwnTexts) {
  readElsewhere(userTopic());
  const ChatPtr gif = receivedChat(Chat::kTypeGif);
  decoded(gif, {{"gif_key", "g1"}, {"zip_password", "p"}});
  const ChatPtr storedGif = Chat::readEvenHide(gif->chatId());
  ASSERT_TRUE(storedGif);
  // Only the key survives; zip_password, which an image keeps, is dropped for a gif.
  EXPECT_EQ(parsed(storedGif->text()), (QJsonObject{{"gif_key", "g1"}}));
  EXPECT_EQ(storedGif->sendStatus, 0);
  EXPECT_EQ(storedGif->readCount, 1);
  EXPECT_TRUE(notifications().empty());

  struct Case {
    QJsonObject quote;
    QJsonObject stored;
  };
  // A numeric qoute_global_id takes the place of global_id and is itself removed, so 5 and 7 give
  // 7. As the text "7" it leaves the quote empty, without falling back to 5. When it is absent,
  // global_id 5 stays.
  const std::vector<Case> cases = {
      {{{"global_id", 5}, {"qoute_global_id", 7}}, {{"global_id", 7}}},
      {{{"global_id", 5}, {"qoute_global_id", "7"}}, {}},
      {{{"global_id", 5}}, {{"global_id", 5}}},
  };
  for (const Case& c : cases) {
    clearRecords();
    const ChatPtr sticker = receivedChat(Chat::kTypeSticker);
    // A sticker keeps keys it does not know, here "extra", where an image loses them. Only the
    // quote is rewritten.
    decoded(sticker, {{"stickerId", "s"}, {"productId", 3}, {"quote", c.quote}, {"extra", "kept"}});
    const ChatPtr stored = Chat::readEvenHide(sticker->chatId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(parsed(stored->text()),
              (QJsonObject{{"stickerId", "s"}, {"productId", 3}, {"quote", c.stored}, {"extra", "kept"}}));
    EXPECT_EQ(stored->sendStatus, 1);
    // Read elsewhere and still notified.
    ASSERT_EQ(notifications().size(), 1u);
    EXPECT_EQ(notifications()[0].msgType, 33);
  }

  // Under the account's anonymous name a sticker is its own.
  clearRecords();
  // The sender name equals the account's anonymous name in this group, so the row is treated as
  // sent by the account and nobody is notified, though the status is the same 1.
  const GroupChatPtr own = receivedGroupChat(Chat::kTypeSticker, QStringLiteral("nightowl"), kAnonymousGroupId);
  decoded(own, {{"stickerId", "s"}, {"productId", "p"}});
  EXPECT_EQ(GroupChat::readEvenHide(own->chatId())->sendStatus, 1);
  EXPECT_TRUE(notifications().empty());
}

TEST_F(MediaPayloadTest, ForwardedMediaInAnAnonymousGroupHidesTheForwarder) {
  const GroupChatPtr chat = receivedGroupChat(Chat::kTypeFile, peer, kAnonymousGroupId);
  // In the anonymous group the name of the forwarder is stored as "*" and the display name is
  // removed altogether.
  decoded(chat, {{"file_key", "f"},
                 {"file_name", "a"},
                 {"file_size", 1},
                 {"forward_from", "dave"},
                 {"forward_from_display_name", "Dave"}});
  const QJsonObject text = parsed(GroupChat::readEvenHide(chat->chatId())->text());
  EXPECT_EQ(text.value("forward_from").toString(), QStringLiteral("*"));
  EXPECT_FALSE(text.contains("forward_from_display_name"));

  const ChatPtr direct = receivedChat(Chat::kTypeFile);
  // The same payload in a one-to-one chat keeps both names, so the hiding depends on the group and
  // not on the kind of message.
  decoded(direct, {{"file_key", "f"},
                   {"file_name", "a"},
                   {"file_size", 1},
                   {"forward_from", "dave"},
                   {"forward_from_display_name", "Dave"}});
  const QJsonObject directText = parsed(Chat::readEvenHide(direct->chatId())->text());
  EXPECT_EQ(directText.value("forward_from").toString(), QStringLiteral("dave"));
  EXPECT_EQ(directText.value("forward_from_display_name").toString(), QStringLiteral("Dave"));
}

TEST_F(MediaPayloadTest, PostAndAlbumNoticesFollowTheirNotificationRules) {
  const QJsonObject post{{"note_id", 1}, {"msg", "m"}, {"creator_name", peer}, {"extra", QJsonArray{1}}};
  const ChatPtr added = receivedChat(700);
  decoded(added, post);
  const ChatPtr storedAdded = Chat::readEvenHide(added->chatId());
  ASSERT_TRUE(storedAdded);
  // The text is stored as it came, including the array under "extra" that the notice has no use
  // for.
  EXPECT_EQ(parsed(storedAdded->text()), post);
  EXPECT_EQ(storedAdded->sendStatus, 0);
  EXPECT_EQ(storedAdded->show, 1);
  EXPECT_EQ(storedAdded->hashID, 77);  // the column keeps its key id
  ASSERT_EQ(notifications().size(), 1u);
  EXPECT_EQ(notifications()[0].msgType, 700);

  // A comment on someone else's post notifies nobody; on the account's own post it does.
  clearRecords();
  decoded(receivedChat(702), {{"note_id", 1}, {"comment_msg", "c"}, {"creator_name", "dave"}});
  EXPECT_TRUE(notifications().empty());
  decoded(receivedChat(702), {{"note_id", 1}, {"comment_msg", "c"}, {"creator_name", accountName}});
  // Nothing was cleared after the comment on dave's post, so a count of 1 comes from the second
  // comment alone.
  EXPECT_EQ(notifications().size(), 1u);

  // Read elsewhere: an album post is still notified, a post is not.
  clearRecords();
  // From here on the one-to-one topic stays marked as read elsewhere for the rest of the test.
  readElsewhere(userTopic());
  decoded(receivedChat(700), post);
  EXPECT_TRUE(notifications().empty());
  decoded(receivedChat(710), {{"noteId", 1}, {"type", 1}, {"payload", "p"}});
  EXPECT_EQ(notifications().size(), 1u);

  // An album change notifies as 711 with empty text in a one-to-one chat, never in a group.
  clearRecords();
  // The topic is still marked as read, and the notice is notified all the same. The type changes
  // on the way: 713 comes in and 711 goes out.
  decoded(receivedChat(713), {{"noteId", 1}});
  ASSERT_EQ(notifications().size(), 1u);
  EXPECT_EQ(notifications()[0].msgType, 711);
  EXPECT_EQ(notifications()[0].message, QStringLiteral(""));
  const GroupChatPtr groupNotice = receivedGroupChat(713, peer);
  decoded(groupNotice, {{"noteId", 1}});
  EXPECT_EQ(GroupChat::readEvenHide(groupNotice->chatId())->show, 1);
  // Still the one notification from the one-to-one chat; the group notice is stored and shown but
  // adds none.
  EXPECT_EQ(notifications().size(), 1u);

  // The account's own notice from another device: status 2, no notification.
  clearRecords();
  const ChatPtr own = receivedChat(700, accountName);
  decoded(own, post);
  EXPECT_EQ(Chat::readEvenHide(own->chatId())->sendStatus, 2);
  EXPECT_TRUE(notifications().empty());
}

TEST_F(MediaPayloadTest, KanbanNoticesStayOrBecomeListEntries) {
  const QJsonObject card{{"kanbanId", 3}, {"cardTitle", "t"}, {"unknown", "kept"}};
  // Marks the group's topic as read, so the overdue notice below is stored with readCount 1 and
  // yet notified.
  readElsewhere(groupTopic(kGroupId));
  const GroupChatPtr overdue = receivedGroupChat(904, peer);
  decoded(overdue, card);
  const GroupChatPtr stored = GroupChat::readEvenHide(overdue->chatId());
  ASSERT_TRUE(stored);
  // The unknown key stays in the stored text, because a card is kept whole.
  EXPECT_EQ(parsed(stored->text()), card);
  EXPECT_EQ(stored->readCount, 1);
  ASSERT_EQ(notifications().size(), 1u);
  EXPECT_EQ(notifications()[0].msgType, 904);

  // Assignees "peer,account" from the peer: one entry of type 905, no row; a blank before the
  // name does not match; the account's own notice yields nothing.
  const ChatPtr assigned = receivedChat(905);
  // The names are split at the comma and compared exactly. The account is the second one here, so
  // its position in the list does not matter.
  decoded(assigned, {{"delegates", QStringLiteral("%1,%2").arg(peer, accountName)}});
  EXPECT_FALSE(Chat::readEvenHide(assigned->chatId()));
  ASSERT_EQ(listEntries().size(), 1u);
  EXPECT_EQ(listEntries()[0].type, 905);
  // An entry from a one-to-one chat carries group id 0.
  EXPECT_EQ(listEntries()[0].groupId, 0);
  // After the split the second name is " " plus the account, which is not equal to the account, so
  // no entry is made.
  decoded(receivedChat(905), {{"delegates", QStringLiteral("%1, %2").arg(peer, accountName)}});
  decoded(receivedChat(905, accountName), {{"delegates", accountName}});
  // The count is unchanged after two more notices: the name with a blank and the account's own
  // notice each add nothing.
  EXPECT_EQ(listEntries().size(), 1u);

  // A shared kanban: an entry in a one-to-one chat only.
  const GroupChatPtr sharedInGroup = receivedGroupChat(908, peer);
  decoded(sharedInGroup, card);
  // The row of the shared kanban is deleted in the group even though no entry takes its place.
  EXPECT_FALSE(GroupChat::readEvenHide(sharedInGroup->chatId()));
  EXPECT_EQ(listEntries().size(), 1u);
  decoded(receivedChat(908), card);
  ASSERT_EQ(listEntries().size(), 2u);
  EXPECT_EQ(listEntries()[1].type, 908);
}

TEST_F(MediaPayloadTest, KanbanAndAlbumChangesAskTheKanbanOverviewToReload) {
  QStringList reloads;
  // The callback is set on the class and not on one servicer, so it outlives this test unless it
  // is taken back. It holds a reference to the local list and notes the account of each request in
  // order.
  DNMRIMMessageReceiveServicer::setKanbanBoardsReload([&reloads](const QString& account) { reloads << account; });
  decoded(receivedChat(700), {{"note_id", 1}, {"msg", "m"}, {"creator_name", peer}});
  decoded(receivedChat(710), {{"noteId", 1}, {"type", 1}, {"payload", "p"}});
  EXPECT_TRUE(reloads.isEmpty()) << "posts and album notices leave the boards alone";
  decoded(receivedChat(713), {{"noteId", 1}});
  // Kind 713 triggers the reload with the name of the account, not with that of the peer who sent
  // the notice.
  EXPECT_EQ(reloads, QStringList({accountName}));
  decoded(receivedGroupChat(904, peer), {{"kanbanId", 3}, {"cardTitle", "t"}});
  // The list was not cleared, so the second entry is the request made by the kanban notice in the
  // group.
  EXPECT_EQ(reloads, QStringList({accountName, accountName}));
  // Must run before reloads goes out of scope, or a later notice would write to a list that no
  // longer exists. The checks above are EXPECT for that reason to hold: a failed ASSERT returns at
  // once and would skip this line.
  DNMRIMMessageReceiveServicer::setKanbanBoardsReload(nullptr);
}

}  // namespace
