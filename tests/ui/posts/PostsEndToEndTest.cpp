// Posts between three people on the emulator, each client in a process of its own: alice, bob and
// carol are friends and in one group. alice posts a picture to her friends and another, encrypted
// and zipped, into the group, whose members hear of it by the group's post notice. bob and carol
// page their feeds and find her post with its text, like it and see both likes counted; in the
// group they read the room's post with its text and zip password and get the notice row; both
// pictures come through the post servicer, the group's unpacked from its archive, also on the
// notice's card in the group chat. With the single post model bob comments, carol answers him and
// takes it back: the feeds count the comments, and the service tells alice of the likes and
// comments on her post and bob of the answer to his comment.
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "GroupConversationTestSupport.h"
#include "app/MessageItemsWiring.h"
#include "app/PostNoticeWiring.h"
#include "core/api/calls/PostCalls.h"
#include "core/crypto/HashKey.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/MessageKinds.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/postmodels/BVSinglePostModel.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/posts/PostMessageInfo.h"
#include "core/posts/PostPayload.h"
#include "core/posts/SocialPostModel.h"
#include "core/rooms/Contact.h"
#include "ui/cells/IMMessagePostShareItem.h"
#include "ui/group/GroupIMViewController.h"

using namespace grouptest;

namespace {

using posts::PostPtr;
using PostList = SocialPostModel::PostList;

const QString kFeedText = QStringLiteral("Sunrise over the bay");
const QString kGroupText = QStringLiteral("Plan for the crew: meet at nine");
const QString kPosted = QStringLiteral("posted");
constexpr int kTimeout = 60000;

void installPostClient() {
  installAreas();
  GroupIMManager::install();
  DNMRPostServicer::install();
  app::installMessageItems();
  app::installPostNotices();
}

QByteArray png(const QColor& colour) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return data;
}

QString writeFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return QString();
  file.write(data);
  return path;
}

apitest::CallResult callAndWait(const std::function<void(api::DataCompletion)>& call) {
  apitest::Capture capture;
  call(capture.completion());
  EXPECT_TRUE(capture.wait(kTimeout));
  return capture.result();
}

// The signed-in account's call: its user id and token.
apitest::CallResult createPost(const QString& roomID, const QString& payload, const QVariantList& files) {
  LoginManager& login = LoginManager::instance();
  return callAndWait([&](api::DataCompletion c) {
    api::PostCalls::instance().createPostWithUserID(QString::number(login.user_id()), login.token(), roomID,
                                                    std::nullopt, payload, files, std::nullopt, {}, c);
  });
}

std::optional<PostList> feedPage() {
  bool called = false;
  std::optional<PostList> got;
  SocialPostModel::instance().loadAllPostList(std::nullopt, [&](const std::optional<PostList>& list) {
    called = true;
    got = list;
  });
  EXPECT_TRUE(testsupport::spinUntil([&] { return called; }, kTimeout));
  return got;
}

PostPtr postIn(const std::optional<PostList>& list, qint64 noteID) {
  for (const PostPtr& post : list.value_or(PostList{}))
    if (post->noteID == noteID) return post;
  return nullptr;
}

// The group's posts as its room list gives them to the signed-in member.
PostList roomPosts(const QString& roomID) {
  LoginManager& login = LoginManager::instance();
  const apitest::CallResult result = callAndWait([&](api::DataCompletion c) {
    api::PostCalls::instance().getPostListWithUserID(QString::number(login.user_id()), login.token(), 1, roomID,
                                                     QStringLiteral("0"), QString(), c);
  });
  PostList list;
  for (const QJsonValue& v : result.data.object().value("notes").toArray())
    list << posts::Post::initWithJSONDic(v.toObject());
  return list;
}

// The single post model of a post, its comments loaded.
std::unique_ptr<posts::BVSinglePostModel> singlePost(const PostPtr& post) {
  auto model = std::make_unique<posts::BVSinglePostModel>();
  model->post = post;
  model->post->haveMoreReply = true;
  model->loadMoreReply();
  return model;
}

// Sends a comment through the model (answering `referReplyId` when given); the new reply.
posts::PostReplyPtr sendComment(posts::BVSinglePostModel& model, const QString& text,
                                std::optional<qint64> referReplyId = std::nullopt) {
  posts::PostReplyPtr made;
  bool done = false;
  model.scrollToNewReply = [&](const posts::PostReplyPtr& reply) { made = reply; };
  model.doSendReply(text, referReplyId, {}, [&] { done = true; });
  EXPECT_TRUE(testsupport::spinUntil([&] { return done; }, kTimeout));
  model.scrollToNewReply = nullptr;
  return made;
}

// The reply count the feed shows for the post, once it is `count`; the last one seen otherwise.
qint64 waitForReplyCount(qint64 noteID, qint64 count) {
  qint64 shown = -1;
  testsupport::spinUntil(
      [&] {
        SocialPostModel& model = SocialPostModel::instance();
        model.allPostList = feedPage().value_or(PostList{});
        const PostPtr post = postIn(model.allPostList, noteID);
        if (!post) return false;
        shown = model.getPostDataByRow(int(model.allPostList.indexOf(post)))
                    .value(SocialPostModel::kPostReplyCount)
                    .toLongLong();
        return shown == count;
      },
      kTimeout);
  return shown;
}

// The kinds of the post events on the account's announcement topic, in order.
QList<int> announced(testsupport::ServiceEmulator& emulator, const QString& account) {
  QList<int> kinds;
  const QJsonObject box = emulator.control("message.box", {{"account", account}}).toObject();
  for (const QJsonValue& m : box.value("topics").toObject().value("user/" + account + "/Announcement").toArray())
    kinds << m.toObject().value("type").toInt();
  return kinds;
}

GroupChatPtr waitForNotice(qint64 groupId) {
  GroupChatPtr found;
  testsupport::spinUntil(
      [&] {
        for (const GroupChatPtr& row : GroupChat::listAll())
          if (row->sender == QLatin1String("alice") && row->messageType == foundation::kTypePostAdded &&
              row->groupID() == groupId)
            found = row;
        return found != nullptr;
      },
      kTimeout);
  return found;
}

class PostsConversation : public GroupConversation {
 protected:
  void SetUp() override {
    GroupConversation::SetUp();
    if (HasFatalFailure()) return;
    GroupIMManager::install();
    // Everyone is everyone's friend on the service.
    for (const QString& reader : {alice.name, bob.name, carol.name}) {
      QJsonArray contacts;
      for (const QString& other : {alice.name, bob.name, carol.name})
        if (other != reader) contacts.append(QJsonObject{{"name", other}, {"status", 1}});
      emulator->control("contacts.setList", {{"account", reader}, {"contacts", contacts}});
      // The service names each as the members' contact books do: a profile read after a member
      // wrote the book (the group's member list asks for one) keeps the name the checks expect.
      emulator->control("profile.setProfile", {{"name", reader}, {"nickname", reader.at(0).toUpper() + reader.mid(1)}});
    }
  }
  QTemporaryDir tempDir;
};

// What each member checks of alice's posts; the marks name the step.
void memberChecks(const QString& name) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the posts test";
  ASSERT_TRUE(peertest::childBringUp(share, name, installPostClient));
  const GroupInfoPtr group = waitForGroupWithKey();
  ASSERT_TRUE(group) << "the group reached " << name.toStdString();
  // The others are in the member's contact book, as friends are once the contacts synchronised.
  for (const QString& other : {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol")}) {
    if (other == name) continue;
    auto contact = std::make_shared<Contact>();
    contact->accountName = other;
    contact->displayName = other.at(0).toUpper() + other.mid(1);
    contact->isFriend = true;
    ASSERT_TRUE(contact->create());
  }
  share.mark(name + QStringLiteral("-up"));

  ASSERT_TRUE(share.waitForMark(kPosted));
  const QJsonObject posted = share.readMark(kPosted);
  const qint64 feedNote = posted.value("feed").toInteger();
  const qint64 groupNote = posted.value("group").toInteger();

  // The feed: alice's post with its text and picture file; the group's post is not in it.
  const std::optional<PostList> page = feedPage();
  ASSERT_TRUE(page) << "the feed did not load";
  const PostPtr feedPost = postIn(page, feedNote);
  ASSERT_TRUE(feedPost) << "alice's post is not in " << name.toStdString() << "'s feed";
  EXPECT_FALSE(postIn(page, groupNote)) << "a group's post is in the feed";
  EXPECT_EQ(feedPost->getMsg(), kFeedText);
  EXPECT_EQ(feedPost->creatorName, QStringLiteral("alice"));
  ASSERT_EQ(feedPost->files.size(), 1);
  EXPECT_EQ(feedPost->files.first()->fileName, QStringLiteral("sunrise.png"));
  EXPECT_TRUE(feedPost->getZipPassword().isNull()) << "a feed post carries no zip password";
  std::optional<QImage> picture;
  SocialPostModel::instance().getPostImageBySingleFile(feedPost->files.first(),
                                                       [&](const QImage& image) { picture = image; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return picture.has_value(); }, kTimeout));
  EXPECT_EQ(picture->size(), QSize(64, 48));
  EXPECT_EQ(picture->pixelColor(3, 3), QColor(240, 150, 40));

  // The like: counted one up at once.
  SocialPostModel& model = SocialPostModel::instance();
  model.allPostList = *page;
  const qint64 before = feedPost->likeCount.value_or(0);
  std::optional<bool> liked;
  model.postModel_likeOrUnlikeByNoteID(feedNote, true, [&](bool ok) { liked = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return liked.has_value(); }, kTimeout));
  EXPECT_TRUE(*liked);
  EXPECT_TRUE(feedPost->isLiked());
  EXPECT_EQ(feedPost->likeCount, before + 1);
  share.mark(name + QStringLiteral("-liked"));

  // Both likes, once the other member liked too; the row shows them.
  ASSERT_TRUE(share.waitForMark(QStringLiteral("both-liked")));
  model.allPostList = feedPage().value_or(PostList{});
  const PostPtr again = postIn(model.allPostList, feedNote);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->likeCount, 2);
  EXPECT_TRUE(again->isLiked());
  const QVariantMap row = model.getPostDataByRow(int(model.allPostList.indexOf(again)));
  EXPECT_EQ(row.value(SocialPostModel::kPostLikeCount).toLongLong(), 2);
  EXPECT_EQ(row.value(SocialPostModel::kPostMessage).toString(), kFeedText);
  EXPECT_EQ(row.value(SocialPostModel::kPostFileCount).toLongLong(), 1);

  // The group: the room's post decrypts to its text and zip password; the notice row arrived.
  const QString room = posts::PostPayload::roomIDForGroup(group->groupId.value_or(0));
  PostPtr groupPost;
  for (const PostPtr& post : roomPosts(room))
    if (post->noteID == groupNote) groupPost = post;
  ASSERT_TRUE(groupPost) << "the group's post is not in its room list";
  EXPECT_EQ(groupPost->getMsg(), kGroupText);
  EXPECT_EQ(groupPost->getZipPassword(), posted.value("zip").toString());
  ASSERT_EQ(groupPost->files.size(), 1);
  EXPECT_EQ(groupPost->files.first()->zipPassword, posted.value("zip").toString());
  // Its picture comes unpacked from the post's archive.
  std::optional<QImage> plan;
  SocialPostModel::instance().getPostImageBySingleFile(groupPost->files.first(),
                                                       [&](const QImage& image) { plan = image; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return plan.has_value(); }, kTimeout));
  EXPECT_EQ(plan->size(), QSize(64, 48));
  EXPECT_EQ(plan->pixelColor(3, 3), QColor(20, 90, 200));
  const GroupChatPtr notice = waitForNotice(group->groupId.value_or(0));
  ASSERT_TRUE(notice) << "the post notice did not reach " << name.toStdString();
  // The group chat shows the notice as the post's card.
  {
    auto chat = std::make_unique<GroupIMViewController>();
    chat->roomInfo_ = GroupInfo::readByGroupID(group->groupId.value_or(0));
    chat->resize(700, 600);
    chat->show();
    ASSERT_TRUE(
        testsupport::spinUntil([&] { return chat->configedForTesting() && !chat->pageReadPending(); }, kTimeout));
    // The view rebuilds a row whose record changes (the notice read in the open chat, say), and
    // the card's item goes with the old row: the card is looked up afresh at every look, its row
    // held while it is read.
    IMMessageUIModelPtr cardRow;
    const auto currentCard = [&]() -> IMMessagePostShareItem* {
      cardRow = nullptr;
      for (const IMMessageUIModelPtr& row : chat->rows)
        if (row && row->msgType == foundation::kTypePostAdded && dynamic_cast<IMMessagePostShareItem*>(row->item.get()))
          cardRow = row;
      return cardRow ? static_cast<IMMessagePostShareItem*>(cardRow->item.get()) : nullptr;
    };
    IMMessagePostShareItem* card = nullptr;
    ASSERT_TRUE(testsupport::spinUntil([&] { return (card = currentCard()) != nullptr; }, kTimeout))
        << "the group chat of " << name.toStdString() << " has no post card";
    ASSERT_TRUE(card->postMessageInfo);
    EXPECT_TRUE(card->isAddPost);
    EXPECT_EQ(card->postMessageInfo->msg, kGroupText);
    EXPECT_EQ(card->postMessageInfo->noteID, groupNote);
    // The card names its author, the contact read with the chat's page; its picture comes from
    // the post servicer, unpacked with the post's password.
    ASSERT_TRUE(card->contact) << "the chat view gave the card no author";
    EXPECT_EQ(card->contact->accountName, QStringLiteral("alice"));
    EXPECT_EQ(card->contact->displayName, QStringLiteral("Alice"));
    ASSERT_TRUE(card->mediaView());
    // Drawing a rebuilt row's card (mediaView) loads its picture again.
    QImage shown;
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
          card = currentCard();
          if (card && card->mediaView()) shown = card->imageView.image;
          return !shown.isNull();
        },
        kTimeout))
        << "the card's picture did not load";
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(20, 90, 200))
        << shown.width() << "x" << shown.height() << " format " << int(shown.format());
    chat->reloadMessageTable();
    testsupport::saveSnapshot(chat.get(), QStringLiteral("PostsEndToEnd-%1-group-chat").arg(name));
  }

  // Comments through the single post model: bob comments, carol answers him, then takes her
  // answer back; both feeds count them.
  const std::unique_ptr<posts::BVSinglePostModel> single = singlePost(feedPost);
  if (name == QLatin1String("bob")) {
    const posts::PostReplyPtr reply = sendComment(*single, QStringLiteral("Lovely colours"));
    ASSERT_TRUE(reply && reply->replyID);
    share.mark(QStringLiteral("bob-commented"), QJsonDocument(QJsonObject{{"reply", *reply->replyID}}).toJson());
  } else {
    ASSERT_TRUE(share.waitForMark(QStringLiteral("bob-commented")));
    const qint64 bobs = share.readMark(QStringLiteral("bob-commented")).value("reply").toInteger();
    // Bob's comment is in carol's list once she pages it, with his text.
    posts::PostReplyPtr his;
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          for (const posts::PostReplyPtr& r : single->post->replies)
            if (r->replyID == bobs) his = r;
          if (!his) {
            single->post->haveMoreReply = true;
            single->loadMoreReply();
          }
          return his != nullptr;
        },
        kTimeout));
    EXPECT_EQ(his->getMsg(), QStringLiteral("Lovely colours"));
    EXPECT_EQ(his->creatorName, QStringLiteral("bob"));
    const posts::PostReplyPtr answer = sendComment(*single, QStringLiteral("Agreed!"), bobs);
    ASSERT_TRUE(answer && answer->isSubReply);
    EXPECT_EQ(waitForReplyCount(feedNote, 2), 2);
    share.mark(QStringLiteral("carol-replied"));
    ASSERT_TRUE(share.waitForMark(QStringLiteral("comments-counted")));
    ASSERT_TRUE(his->referReplies.contains(answer));
    single->doDeletePostReply(answer);
    EXPECT_TRUE(testsupport::spinUntil([&] { return !his->referReplies.contains(answer); }, kTimeout))
        << "the answer stays under bob's comment";
    share.mark(QStringLiteral("carol-deleted"));
  }
  ASSERT_TRUE(share.waitForMark(QStringLiteral("carol-deleted")));
  EXPECT_EQ(waitForReplyCount(feedNote, 1), 1) << name.toStdString() << "'s feed miscounts after the deletion";
  share.mark(name + QStringLiteral("-done"));
  EXPECT_TRUE(share.waitForMark(QStringLiteral("all-done"), 120000));
  conversationtest::bringDown();
}

}  // namespace

TEST_F(PostsConversation, FriendsSeeLikeAndCountTheFeedPostAndTheGroupGetsItsPost) {
  ASSERT_TRUE(tempDir.isValid());
  createGroup({"bob", "carol"});
  const GroupInfoPtr group = waitForGroupWithKey();
  ASSERT_TRUE(group) << "the group reached alice";
  QProcess* bobProcess = startPeer(QStringLiteral("PostsPeer.Bob"));
  QProcess* carolProcess = startPeer(QStringLiteral("PostsPeer.Carol"));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-up")));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-up")));

  // To her friends: the text in Base64, the picture as it is.
  const QString feedRoom = QString::fromLatin1(posts::PostPayload::kPublicRoomID);
  const QString feedPayload =
      posts::PostPayload::encodePayload(posts::PostPayload::postContent(kFeedText, QString()), feedRoom,
                                        posts::PostPayload::createHashContentKey(alice.name, feedRoom));
  const QString picture = writeFile(tempDir.filePath("sunrise.png"), png(QColor(240, 150, 40)));
  const apitest::CallResult feed = createPost(feedRoom, feedPayload,
                                              {QVariantMap{{api::postfile::kURL, QUrl::fromLocalFile(picture)},
                                                           {api::postfile::kFileName, QStringLiteral("sunrise.png")},
                                                           {api::postfile::kSizeW, 64},
                                                           {api::postfile::kSizeH, 48}}});
  ASSERT_FALSE(feed.error);
  const qint64 feedNote = feed.data.object().value("data").toObject().value("noteId").toString().toLongLong();
  ASSERT_GT(feedNote, 0);

  // Into the group: the payload encrypted under the room's key, the picture zipped under the
  // post's password, which travels inside the payload.
  const QString groupRoom = posts::PostPayload::roomIDForGroup(kGroupId);
  const QString zipPassword = HashKey::createRandomAESKeyString().left(16);
  const QString groupPayload =
      posts::PostPayload::encodePayload(posts::PostPayload::postContent(kGroupText, zipPassword), groupRoom,
                                        posts::PostPayload::createHashContentKey(alice.name, groupRoom));
  ASSERT_FALSE(groupPayload.isEmpty());
  const QString plan = writeFile(tempDir.filePath("plan.png"), png(QColor(20, 90, 200)));
  const std::optional<QByteArray> zipped = filetransfer::ZipPacking::zipFileToUploadData(plan, zipPassword);
  ASSERT_TRUE(zipped);
  // The archive keeps the picture's name, as the editor uploads it.
  ASSERT_TRUE(QDir(tempDir.path()).mkpath("zipped"));
  const QString zipPath = writeFile(tempDir.filePath("zipped/plan.png"), *zipped);
  const apitest::CallResult inGroup = createPost(groupRoom, groupPayload,
                                                 {QVariantMap{{api::postfile::kURL, QUrl::fromLocalFile(zipPath)},
                                                              {api::postfile::kFileName, QStringLiteral("plan.png")},
                                                              {api::postfile::kSizeW, 64},
                                                              {api::postfile::kSizeH, 48}}});
  ASSERT_FALSE(inGroup.error);
  const QJsonObject groupView = inGroup.data.object().value("data").toObject();
  const qint64 groupNote = groupView.value("noteId").toString().toLongLong();
  ASSERT_GT(groupNote, 0);

  // The group's notice of the new post, made from the post as the service gave it back.
  const PostMessageInfoPtr info = PostMessageInfo::fromPost(posts::Post::initWithJSONDic(groupView));
  ASSERT_TRUE(info && info->img) << "the notice carries the post's picture";
  EXPECT_EQ(info->msg, kGroupText);
  EXPECT_EQ(info->img->zipPassword, zipPassword);
  GroupIMManager::instance().sendPostAddMessage(info, group);

  share().mark(kPosted,
               QJsonDocument(QJsonObject{{"feed", feedNote}, {"group", groupNote}, {"zip", zipPassword}}).toJson());
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-liked")));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-liked")));
  // The service holds both likes and told alice of each.
  QJsonObject likes;
  for (const QJsonValue& n : emulator->control("posts.state").toObject().value("notes").toArray())
    if (n.toObject().value("noteId").toString().toLongLong() == feedNote)
      likes = n.toObject().value("likes").toObject();
  EXPECT_EQ(likes.keys(), (QStringList{QString::number(bob.userId), QString::number(carol.userId)}));
  EXPECT_EQ(announced(*emulator, alice.name), (QList<int>{703, 703})) << "alice was not told of both likes";
  share().mark(QStringLiteral("both-liked"));

  // Comments: alice was told of bob's comment and carol's answer on her post, bob of the answer.
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-replied"), 120000));
  EXPECT_EQ(announced(*emulator, alice.name), (QList<int>{703, 703, 706, 706}));
  EXPECT_EQ(announced(*emulator, bob.name), QList<int>{708});
  EXPECT_TRUE(announced(*emulator, carol.name).isEmpty());
  share().mark(QStringLiteral("comments-counted"));

  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-done"), 120000));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-done"), 120000));
  share().mark(QStringLiteral("all-done"));
  peertest::expectPassed(peertest::finishPeer(*bobProcess));
  peertest::expectPassed(peertest::finishPeer(*carolProcess));
}

TEST(PostsPeer, Bob) {
  memberChecks(QStringLiteral("bob"));
}

TEST(PostsPeer, Carol) {
  memberChecks(QStringLiteral("carol"));
}
