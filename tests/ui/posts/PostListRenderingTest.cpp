// The room post list as people see it, alice signed in against the emulator: a pending upload on
// top, a new post with a photo cover loaded through the post servicer, a video, an album, a file
// post without text and a text-only post, and the empty state; in English and Japanese.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

#include "SinglePostFixture.h"
#include "core/foundation/BundleEx.h"
#include "ui/posts/PostFeedPictures.h"
#include "ui/posts/PostListItemCell.h"
#include "ui/posts/PostListTableView.h"
#include "ui/posts/PostListView.h"

namespace {

using posts::PostPtr;

// The test stores files in the emulator, builds matching posts locally, fills a PostListView and
// saves a snapshot of it for each language. Covers are requested by painting, so waitForCovers
// renders the list again and again until the shared FeedPictures store holds enough of them; the
// snapshot must come after that. The snapshots are checked for having been saved, not compared
// with a reference image. Language and picture store outlive a test, which is why teardown resets
// both.
class PostListRenderingTest : public singleposttest::SinglePostTest {
 protected:
  // The base teardown runs last, after the state shared with other tests is back to English and
  // the store is empty.
  void TearDown() override {
    BundleEx::setLanguage(QStringLiteral("en"));
    postfeed::FeedPictures::shared().clear();
    SinglePostTest::TearDown();
  }
  // Returns PNG bytes of a diagonal gradient from a to b, so covers can be told apart by colour in
  // the snapshot.
  static QByteArray picture(int w, int h, const QColor& a, const QColor& b) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, a);
    gradient.setColorAt(1, b);
    painter.fillRect(image.rect(), gradient);
    // Painting has to end before the image is encoded; the painter would otherwise still be active
    // on it.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }
  // A file stored by the emulator under alice's id, without a zip archive.
  posts::PostFilePtr stored(const QString& objectID, const QString& name, const QByteArray& bytes,
                            const QString& thumb = {}) {
    QJsonObject json{{"objectId", objectID}, {"creatorId", me()}, {"filename", name}, {"size", bytes.size()}};
    if (!thumb.isEmpty()) json.insert("thumbObjId", thumb);
    // With a thumbnail id the bytes go in under that id and nothing is stored under the object's
    // own: for "clip" the emulator holds just "clip-thumb", which is what a video's card loads.
    emulator->control("postfiles.put", {{"creatorId", me()},
                                        {"objectId", thumb.isEmpty() ? objectID : thumb},
                                        {"base64", QString::fromLatin1(bytes.toBase64())}});
    return posts::PostFile::initWithJSONDic(json);
  }
  static PostPtr post(qint64 id, const QString& text, const QList<posts::PostFilePtr>& files, const QString& type,
                      qint64 likes, bool fresh = false) {
    // The payload is encoded with a key made from "alice" and room "0", the same creator name and
    // room the JSON below carries.
    const QString payload = posts::PostPayload::encodePayload(posts::PostPayload::postContent(text, QString()), "0",
                                                              posts::PostPayload::createHashContentKey("alice", "0"));
    // The creation time grows by 60000 ms per id, so post 6 is one minute newer than post 5 and
    // the ids give the order on screen.
    PostPtr made = posts::Post::initWithJSONDic(QJsonObject{{"noteId", id},
                                                            {"roomId", "0"},
                                                            {"payload", payload},
                                                            {"creatorId", me()},
                                                            {"creatorName", "alice"},
                                                            {"type", type},
                                                            {"createTime", 1767225600000LL + id * 60000},
                                                            {"likeCount", likes}});
    made->files = files;
    // value(0) yields a null pointer for an empty list, so a text-only post simply has no cover.
    made->coverObject = files.value(0);
    made->isNewPost = fresh;
    return made;
  }
  // Paints every row so each card asks for its cover, and waits for the covers.
  static void waitForCovers(PostListView& list, int picturedRows) {
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          // Rendering into a throwaway image paints the cards without needing them on a real
          // screen, and repeats with every poll.
          QImage sink(list.size(), QImage::Format_ARGB32);
          list.render(&sink);
          // Pending uploads are skipped by get_if and posts without a cover by the null check,
          // before the store is asked.
          int held = 0;
          for (const auto& row : list.postList())
            if (const auto* p = std::get_if<PostPtr>(&row); p && (*p)->coverObject)
              held += postfeed::FeedPictures::shared().holds(*(*p)->coverObject) ? 1 : 0;
          return held >= picturedRows;
        },
        30000));
  }
};

TEST_F(PostListRenderingTest, ListWithPostsAlbumFilePendingUploadAndEmptyState) {
  LoginManager::instance().setLoginDisplayName(QStringLiteral("Alice Moreau"));
  const auto beach = stored("beach", "beach.png", picture(640, 480, QColor("#3FA7D6"), QColor("#F6A04D")));
  const auto clip = stored("clip", "clip.mp4", picture(320, 240, QColor("#8E7DBE"), QColor("#1B2A49")), "clip-thumb");
  const auto trip = stored("trip", "trip.png", picture(480, 640, QColor("#59CD90"), QColor("#F2D0A4")));
  const auto pdf = stored("minutes", "quarterly-minutes.pdf", "%PDF-1.4 minutes");

  auto pending = std::make_shared<filetransfer::CreatingNote>();
  pending->local_note_id = 1;
  pending->type = "album";
  // One of the four files has an object id ("done-0") and three have none, so the upload is shown
  // partly done.
  for (int i = 0; i < 4; ++i) {
    auto file = std::make_shared<filetransfer::CreatingNoteFile>();
    file->object_id = i < 1 ? QStringLiteral("done-%1").arg(i) : QString();
    pending->noteFiles << file;
  }

  for (const char* language : {"en", "ja"}) {
    SCOPED_TRACE(language);
    BundleEx::setLanguage(QLatin1String(language));
    // The view is built after the language is set, so texts read at construction come out in that
    // language too.
    PostListView list;
    // The height has to take in every row, since a card that is not painted never asks for its
    // cover; five cards of 170 already need 850.
    list.resize(300, 1280);
    list.show();
    list.setPostList(PostListView::rowsWith(
        {pending},
        {post(6, "Sunset at the beach, the water was warm and the light lasted for hours.", {beach}, "post", 3, true),
         post(5, "A short clip from the harbour", {clip}, "post", 0), post(4, "Summer trip", {trip}, "album", 12),
         post(3, "", {pdf}, "post", 1), post(2, "Meeting moved to Thursday at ten.", {}, "post", 0)}));
    // Three, not four: the beach photo, the clip's thumbnail and the album photo. The pdf is a
    // cover object as well, but it loads no picture.
    waitForCovers(list, 3);
    // The author's name is read off the GUI thread for others; the own one is at hand.
    const auto firstCard = list.tableView()->rowRect(1);
    // Row 0 is the pending upload, so row 1 is the first post.
    EXPECT_GT(firstCard.height(), 0);
    EXPECT_FALSE(testsupport::saveSnapshot(&list, QStringLiteral("post-list-%1").arg(language)).isEmpty());

    PostListView empty;
    empty.resize(300, 600);
    empty.show();
    empty.setPostList({});
    EXPECT_TRUE(empty.noPostContentView()->isVisible());
    EXPECT_FALSE(testsupport::saveSnapshot(&empty, QStringLiteral("post-list-empty-%1").arg(language)).isEmpty());
  }
}

}  // namespace
