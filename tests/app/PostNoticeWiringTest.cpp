// Post notices as the application wires them: the chat list's album event line, the post-share
// bubble's and the album notice's pictures asked of the post servicer with the message's ids, and
// what the notification list takes of posts. The servicer is a recording stand-in.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "app/PostNoticeWiring.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/BundleEx.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/posts/NoteMessageInfo.h"
#include "core/posts/PostPayload.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "platform/Deployment.h"
#include "ui/cells/IMMessageNoteAlbumAddItem.h"
#include "ui/cells/IMMessagePostShareItem.h"
#include "ui/cells/NoteMessageFields.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chatlist/ChatTableCellView.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/notifications/NotificationListServices.h"

namespace {

// The room id goes into the content key of the payloads below, so they must be read back under the
// same id. It also stands for a room that isPublicPost() must refuse.
const QString kRoom = QStringLiteral("3-5");

// Encodes content under the key made from "xena" and kRoom. The key table loaded in SetUp() must
// be in place before this is called.
QString roomPayload(const QJsonObject& content) {
  return posts::PostPayload::encodePayload(content, kRoom,
                                           posts::PostPayload::createHashContentKey(QStringLiteral("xena"), kRoom));
}

// A chat record carries its album event as JSON text, so the object is flattened to a string for
// Chat::setText().
QString json(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Draws a 6 by 4 picture and returns it as PNG bytes. The fill is needed because a new QImage of a
// given size starts with undefined pixels, and the format is named because a buffer has no file
// suffix to take it from. The last test recognises the picture by its size.
QByteArray png() {
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Every seam the wiring fills, emptied again; the notification list gets back what it had.
void resetPostNoticeSeams(const notificationlist::Services& previousList) {
  ChatTableCellView::setNoteAnnounceSource({});
  BaseMessageViewController::setNoteAnnounceSource({});
  BaseMessageViewController::setNoteMessageInfoFactory({});
  IMMessagePostShareItem::setServices({});
  IMMessageNoteAlbumAddItem::setCoverDownload({});
  NoteMessageInfo::setFileDataLoader({});
  cells::NoteMessageFields::setPayloadDecrypter({});
  notificationlist::setServices(previousList);
}

class PostNoticeWiringTest : public recordtest::SignedInTest {
 protected:
  // One recorded picture request. creatorID stays optional so that a missing id can be told from
  // an id of 0.
  struct FileRequest {
    QString objectID;
    std::optional<qint64> creatorID;
    QString zipPassword;
  };

  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    // The key table of the cipher tests, so that room payloads can be made here.
    ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(
        testsupport::sourcePath(QStringLiteral("tests/core/crypto/fixtures/hashkey-deployment.json"))));
    // Must be read before installPostNotices(), which replaces the list's services; TearDown()
    // puts this copy back.
    previousList = notificationlist::services();
    app::PostServicerCalls calls;
    // Records the request and answers it before returning, so a test can check fileRequests as
    // soon as the call that asks for the picture is done.
    calls.getPostFileImageData = [this](const QString& objectID, std::optional<qint64> creatorID,
                                        const QString& zipPassword,
                                        std::function<void(const std::optional<QByteArray>&)> callBack) {
      fileRequests.append({objectID, creatorID, zipPassword});
      callBack(png());
    };
    // An absent id and an id that was never stored both give a null post.
    calls.getPostByCache = [this](std::optional<qint64> id) { return id ? cache.value(*id) : nullptr; };
    // A null post or one without a noteID is dropped, since the hash has no key for it. Storing
    // the same noteID again replaces the earlier post.
    calls.setPostToCache = [this](const posts::PostPtr& post) {
      if (post && post->noteID) cache.insert(*post->noteID, post);
    };
    app::installPostNotices(calls);
  }
  void TearDown() override {
    // The calls installed in SetUp() capture this fixture, so the seams are emptied before it is
    // destroyed.
    resetPostNoticeSeams(previousList);
    platform::Deployment::overrideConfigurationFile(QString());
    recordtest::SignedInTest::TearDown();
  }

  // The album is named Trip, and its password zp must turn up later as the zipPassword of the
  // cover request.
  static QString albumPayload() {
    return roomPayload(posts::PostPayload::postContent(QStringLiteral("Trip"), QStringLiteral("zp")));
  }
  // An event for album post 77. creatorName varies so that a row can come from the peer or from
  // the signed-in account, while the display name stays the same. The file part holds no password;
  // that is found in the payload alone.
  QJsonObject albumEvent(const QString& creatorName) const {
    return {{"noteId", 77},
            {"roomId", kRoom},
            {"creatorName", creatorName},
            {"creatorDisplayName", "Xena X"},
            {"payload", albumPayload()},
            {"file", QJsonObject{{"objectId", "cover_1"}, {"creatorId", 5}, {"filename", "c.jpg"}, {"size", 3}}}};
  }

  QList<FileRequest> fileRequests;
  QHash<qint64, posts::PostPtr> cache;
  notificationlist::Services previousList;
};

TEST_F(PostNoticeWiringTest, AChatListRowOfAddedAlbumItemsShowsTheEventLine) {
  auto peer = std::make_shared<Contact>();
  peer->setID(7);
  peer->accountName = QStringLiteral("xena");
  peer->displayName = QStringLiteral("Xena X");
  // The rows as the list paints them, one under the other.
  constexpr int kWidth = 340;
  // Room for three rows, one for each rowFor() call below. Another call would paint beneath the
  // image's lower edge, so the height has to grow with the calls.
  QImage strip(kWidth, ChatTableCellView::kRowHeight * 3, QImage::Format_ARGB32_Premultiplied);
  strip.fill(Qt::white);
  QPainter painter(&strip);
  int painted = 0;
  // Builds a room whose last message is an album event, paints its row into the strip and returns
  // the row's text. Entries in more are added to the event, and replace those with the same key.
  const auto rowFor = [&](const QString& creatorName, int kind = 711, const QJsonObject& more = {}) {
    QJsonObject event = albumEvent(creatorName);
    for (auto it = more.begin(); it != more.end(); ++it) event.insert(it.key(), it.value());
    auto last = std::make_shared<Chat>();
    last->messageType = kind;
    last->sender = QStringLiteral("xena");
    last->setText(json(event));
    last->sendStatus = 2;
    last->time = 1'700'000'000;
    auto room = std::make_shared<ChatRoom>();
    room->setID(107);
    room->contactId = peer->contactId();
    room->ownContact = peer;
    room->lastMessage = last;
    ChatTableCellView cell;
    cell.setDataUseChatRoom(room, false);
    // The counter moves on after use, so the rows start at 0, kRowHeight and twice kRowHeight.
    cell.paint(&painter, QRect(0, ChatTableCellView::kRowHeight * painted++, kWidth, ChatTableCellView::kRowHeight),
               false, false, false);
    return cell.lastMessageText();
  };
  EXPECT_EQ(rowFor(QStringLiteral("xena")), QStringLiteral("Xena X added an item to the album Trip"));
  // The event still says Xena X as display name, yet the line must open with the localized word
  // for oneself, because creatorName is the signed-in account.
  EXPECT_EQ(rowFor(accountName), foundation::localized(QStringLiteral("msg_last_message_sender_self")) +
                                     QStringLiteral(" added an item to the album Trip"));
  const QString renamed = roomPayload(posts::PostPayload::postContent(QStringLiteral("Summer"), QString()));
  // Kind 714 takes both names from payloads: oldPayload decodes to Trip and newPayload to Summer,
  // which gives "renamed the album Trip to Summer".
  EXPECT_EQ(rowFor(QStringLiteral("xena"), 714, {{"oldPayload", albumPayload()}, {"newPayload", renamed}}),
            QStringLiteral("Xena X renamed the album Trip to Summer"));
  EXPECT_TRUE(fileRequests.isEmpty()) << "the line loads no cover";
  // The group view's notice click asks the event for its album's post.
  const auto noteID = GroupIMViewController::later().noteIDOfNoteMessageInfo;
  ASSERT_TRUE(noteID);
  const auto event = NoteMessageInfo::fromJSON(albumEvent(QStringLiteral("xena")));
  ASSERT_TRUE(event && event->noteID);
  EXPECT_EQ(noteID(*event), event->noteID);
  // An event without a post id must give no id at all, not 0.
  EXPECT_EQ(noteID(NoteMessageInfo()), std::nullopt);
  // Painting ends here so that the strip is complete before it is copied into the pixmap.
  painter.end();
  QLabel shown;
  shown.setPixmap(QPixmap::fromImage(strip));
  shown.resize(strip.size());
  EXPECT_FALSE(testsupport::saveSnapshot(&shown, QStringLiteral("PostNotice-chatlist-album-lines")).isNull());
}

TEST_F(PostNoticeWiringTest, TheBubblesAskTheServicerWithTheMessagesIds) {
  // A post share uses keys with underscores and has its zip_password readable in img, unlike the
  // album event, which has its password inside the encoded payload.
  const QJsonObject share{
      {"note_id", 40},
      {"creator_name", "ann"},
      {"msg", "Look"},
      {"file_count", 1},
      {"like_count", 0},
      {"img",
       QJsonObject{
           {"object_id", "obj_1-A"}, {"creator_id", 42}, {"file_name", "p.png"}, {"size", 9}, {"zip_password", "pw"}}}};
  IMMessagePostShareItem item(share);
  auto ann = std::make_shared<Contact>();
  // The contact's id 5 differs from the picture's creator_id 42 on purpose of the check below: the
  // request must carry 42, taken from the message.
  ann->setID(5);
  ann->accountName = QStringLiteral("ann");
  item.contact = ann;
  // The request has to be recorded by the time mediaView() returns, as the count is checked
  // without running the event loop.
  ASSERT_NE(item.mediaView(), nullptr);
  ASSERT_EQ(fileRequests.size(), 1);
  EXPECT_EQ(fileRequests[0].objectID, QStringLiteral("obj_1-A"));
  EXPECT_EQ(fileRequests[0].creatorID, 42);
  EXPECT_EQ(fileRequests[0].zipPassword, QStringLiteral("pw"));
  EXPECT_TRUE(testsupport::spinUntil([&] { return !item.imageRequestInFlight(); }));

  // The album notice's cover goes the same way, under the password of its decrypted payload.
  IMMessageNoteAlbumAddItem album;
  album.setNoteMessageInfo(albumEvent(QStringLiteral("xena")));
  ASSERT_TRUE(album.noteMessageInfo);
  EXPECT_EQ(album.getPayloadContent(), QStringLiteral("Trip"));
  ASSERT_NE(album.mediaView(), nullptr);
  // The list still holds the share's request at index 0, so the cover's request is the second, at
  // index 1.
  ASSERT_EQ(fileRequests.size(), 2);
  EXPECT_EQ(fileRequests[1].objectID, QStringLiteral("cover_1"));
  EXPECT_EQ(fileRequests[1].creatorID, 5);
  EXPECT_EQ(fileRequests[1].zipPassword, QStringLiteral("zp"));
  EXPECT_TRUE(testsupport::spinUntil([&] { return !album.coverImage().isNull(); }));
}

TEST_F(PostNoticeWiringTest, TheNotificationListReadsCommentsAndKeepsPostsInTheServicersCache) {
  const notificationlist::Services list = notificationlist::services();
  ASSERT_TRUE(list.commentText && list.getPostByCache && list.setPostToCache && list.isPublicPost);

  const QString comment = roomPayload(posts::PostPayload::commentContent(QStringLiteral("Nice view")));
  EXPECT_EQ(list.commentText(comment, kRoom), QStringLiteral("Nice view"));
  // The key depends on the room id, so a payload made for 3-5 cannot be read as 4-5. The result is
  // a null string, which differs from a comment that is merely empty.
  EXPECT_TRUE(list.commentText(comment, QStringLiteral("4-5")).isNull()) << "another room's key";

  const QJsonObject post{{"noteId", 40}, {"roomId", "1"}, {"creatorName", "ann"}, {"likeCount", 2}};
  EXPECT_FALSE(list.getPostByCache(QStringLiteral("40")));
  list.setPostToCache(post);
  ASSERT_TRUE(cache.contains(40));
  // The post comes back equal to the object that went in, so the trip through the cached record
  // may neither lose a key nor add one for a field that was not given.
  EXPECT_EQ(list.getPostByCache(QStringLiteral("40")), post);
  // The list passes ids as text; one that is not wholly a number finds no post.
  EXPECT_FALSE(list.getPostByCache(QStringLiteral("4x")));
  // Room id 1 counts as public, while 3-5 and a post with no room id do not.
  EXPECT_TRUE(list.isPublicPost(post));
  EXPECT_FALSE(list.isPublicPost(QJsonObject{{"roomId", kRoom}}));
  EXPECT_FALSE(list.isPublicPost(QJsonObject{}));
}

// The application's own calls: the signed-in account's real post servicer fetches the album
// cover from the emulator's post storage by the checked ids of the message.
class PostNoticeServicerTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    previousList = notificationlist::services();
  }
  void TearDown() override {
    resetPostNoticeSeams(previousList);
    // A failed ASSERT leaves the test before its own sign-out, so the account is cleared here as
    // well, ahead of the network drain and the base's teardown.
    DNMRIMSystem::defaultIMSystem().clearWithAccountName(QStringLiteral("alice"));
    testsupport::drainWithNetwork();
    EngineTest::TearDown();
  }

  notificationlist::Services previousList;
};

TEST_F(PostNoticeServicerTest, TheAlbumCoverComesFromTheSignedInAccountsPostServicer) {
  // The servicer is installed before the account starts, and current() is checked after that,
  // because the cover request below depends on it.
  DNMRPostServicer::install();
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
  ASSERT_TRUE(DNMRPostServicer::current());
  app::installPostNotices();
  // The picture is stored under creator 42 and object cover_01-A, the same pair the messages below
  // name. It travels as base64 because raw bytes do not fit in JSON.
  emulator->control(QStringLiteral("postfiles.put"),
                    {{"creatorId", 42}, {"objectId", "cover_01-A"}, {"base64", QString::fromLatin1(png().toBase64())}});
  // No payload, so no password: the stored bytes are the picture itself.
  IMMessageNoteAlbumAddItem album;
  // The stated size of 1 and the jpg name do not match the stored PNG, and the cover is still
  // expected to load.
  album.setNoteMessageInfo(
      {{"noteId", 9001},
       {"roomId", kRoom},
       {"file", QJsonObject{{"objectId", "cover_01-A"}, {"creatorId", 42}, {"filename", "a.jpg"}, {"size", 1}}}});
  ASSERT_NE(album.mediaView(), nullptr);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !album.coverImage().isNull(); }, 20000));
  // 6 by 4 is the size png() draws, which ties the cover to the stored picture.
  EXPECT_EQ(album.coverImage().size(), QSize(6, 4));

  // Without a signed-in account's servicer nothing is fetched and the cover stays empty.
  DNMRIMSystem::defaultIMSystem().clearWithAccountName(QStringLiteral("alice"));
  IMMessageNoteAlbumAddItem later;
  later.setNoteMessageInfo(
      {{"roomId", kRoom},
       {"file", QJsonObject{{"objectId", "cover_01-A"}, {"creatorId", 42}, {"filename", "a.jpg"}, {"size", 1}}}});
  ASSERT_NE(later.mediaView(), nullptr);
  // Loading must have ended before the cover is checked; a null image during loading would prove
  // nothing.
  EXPECT_TRUE(testsupport::spinUntil([&] { return !later.isLoadingCover(); }));
  EXPECT_TRUE(later.coverImage().isNull());
}

}  // namespace
