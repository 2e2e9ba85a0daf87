// The room post list's cards and kind picker entries: what a card shows for posts, albums,
// pictures, videos, files and new posts, its author, and that a card filled anew never shows the
// picture of the post it showed before.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "PostFeedTestSupport.h"
#include "TestSupport.h"
#include "ui/foundation/Palette.h"
#include "ui/posts/PostFeedPictures.h"
#include "ui/posts/PostListItemCell.h"
#include "ui/posts/PostOptionCell.h"

namespace {

using postfeedtest::feedPost;
using postfeedtest::fileJson;

// Each test builds a post with feedPost, adjusts its type or cover through the two helpers, pours
// it into a PostListItemCellView with setData and reads the card's state back. The helpers change
// the post they are handed and return that same pointer, so calls can be nested inside setData.
// Author details arrive separately through setContact. Only the last test paints, because painting
// is what asks for a cover; it uses the shared FeedPictures store and clears it at both ends.
posts::PostPtr withType(posts::PostPtr post, const QString& type) {
  post->type = type;
  return post;
}

posts::PostPtr withCover(posts::PostPtr post, const QJsonObject& file) {
  post->files = {posts::PostFile::initWithJSONDic(file)};
  post->coverObject = post->files.first();
  return post;
}

TEST(PostListCellTest, AlbumHidesTheAuthorBarAndPostsShowIt) {
  PostListItemCellView album;
  album.setData(withType(feedPost(1, "Trip"), "album"));
  EXPECT_TRUE(album.albumMarkShown());
  EXPECT_FALSE(album.authorBarShown());
  EXPECT_EQ(album.authorBarHeight(), 0);

  PostListItemCellView post;
  post.setData(withType(feedPost(2, "Hello"), "post"));
  EXPECT_FALSE(post.albumMarkShown());
  EXPECT_EQ(post.authorBarHeight(), 28);
  EXPECT_EQ(PostListItemCellView::needHeight(), 170);
  EXPECT_EQ(PostOptionCellView::cellHeight(), 41);
}

// The image key is the object to load plus "_" and the number given to fileJson: "obj-a" with 7
// gives "obj-a_7", while a video uses its thumbnail's id and gives "thumb-v_7". A plain file loads
// no picture, so its key stays empty and the file icon shows instead.
TEST(PostListCellTest, TextAndCoverByKindOfFile) {
  struct Case {
    const char* name;
    QString text;
    std::optional<QJsonObject> cover;
    // The file name stands in for missing text on a pdf alone; a picture without text leaves the
    // band blank.
    QString shown;
    bool fileIcon;
    bool play;
    QString imageKey;
  };
  const QList<Case> cases = {
      {"no files, text", "Only words", std::nullopt, "Only words", false, false, {}},
      {"no files, no text", "", std::nullopt, "", false, false, {}},
      {"picture", "Look", fileJson("a.png", "obj-a", 7), "Look", false, false, "obj-a_7"},
      {"picture, no text", "", fileJson("a.png", "obj-a", 7), "", false, false, "obj-a_7"},
      // A video loads its thumbnail object, never the film.
      {"video", "Clip", fileJson("v.mp4", "obj-v", 7, "thumb-v"), "Clip", false, true, "thumb-v_7"},
      {"pdf with text", "Minutes", fileJson("minutes.pdf", "obj-p", 7), "Minutes", true, false, {}},
      {"pdf without text", "", fileJson("minutes.pdf", "obj-p", 7), "minutes.pdf", true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Post and card are made afresh for each case, so no icon or key can carry over from the case
    // before.
    posts::PostPtr post = feedPost(3, c.text);
    if (c.cover) post = withCover(post, *c.cover);
    PostListItemCellView cell;
    cell.setData(post);
    EXPECT_EQ(cell.bottomText(), c.shown);
    EXPECT_TRUE(cell.darkBandShown());
    EXPECT_EQ(cell.fileIconShown(), c.fileIcon);
    EXPECT_EQ(cell.playMarkShown(), c.play);
    EXPECT_EQ(cell.imageReuseKey, c.imageKey);
  }
}

TEST(PostListCellTest, LikeCountAndNewPostMarker) {
  struct Case {
    // An unset count and a negative one both read "0"; large counts are written out in full,
    // without separators.
    std::optional<qint64> likes;
    QString shown;
  };
  for (const Case& c : QList<Case>{{std::nullopt, "0"}, {0, "0"}, {-3, "0"}, {1, "1"}, {1234, "1234"}}) {
    posts::PostPtr post = feedPost(4, "x");
    post->likeCount = c.likes;
    PostListItemCellView cell;
    cell.setData(post);
    EXPECT_EQ(cell.likeCountText(), c.shown);
  }
  posts::PostPtr fresh = feedPost(5, "new");
  fresh->isNewPost = true;
  PostListItemCellView cell;
  cell.setData(fresh);
  EXPECT_TRUE(cell.redDotShown());
  EXPECT_EQ(cell.borderWidth(), 4);
  EXPECT_EQ(cell.borderColor(), palette::sendHover1());
  // The same card is filled again on purpose: setData has to take back the red dot and bring the
  // border from 4 to 1, or a reused card would keep marking an old post as new.
  cell.setData(feedPost(6, "old"));
  EXPECT_FALSE(cell.redDotShown());
  EXPECT_EQ(cell.borderWidth(), 1);
  EXPECT_EQ(cell.borderColor(), palette::selectedBackground());
}

// The initial is the first character of the search key, "U" when the key is empty. The account
// name "bob" is never used as a fallback, so an empty search key also gives an empty sender name.
// Without a photo key the avatar's reuse key is "0".
TEST(PostListCellTest, AuthorInitialAndName) {
  struct Case {
    QString searchKey;
    QString photoKey;
    QString initial;
    QString reuseKey;
  };
  for (const Case& c : QList<Case>{{"Bob Lee", "", "B", "0"}, {"", "", "U", "0"}, {"Émile", "p-1", "É", "p-1"}}) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = "bob";
    contact->setSearchKey(c.searchKey);
    contact->photoKey = c.photoKey;
    auto cell = std::make_shared<PostListItemCellView>();
    cell->setData(feedPost(7, "x"));
    cell->setContact(contact);
    EXPECT_EQ(cell->initial(), c.initial);
    EXPECT_TRUE(cell->initialShown());
    EXPECT_EQ(cell->sendName(), c.searchKey);
    EXPECT_EQ(cell->avatarReuseKey, c.reuseKey);
  }
  // A null contact changes nothing.
  PostListItemCellView cell;
  cell.setContact(nullptr);
  EXPECT_EQ(cell.initial(), "U");
}

TEST(PostListCellTest, ACardFilledAnewNeverShowsThePreviousPicture) {
  postfeed::FeedPictures& pictures = postfeed::FeedPictures::shared();
  // A picture left in the shared store by an earlier test could answer at once and spoil the
  // repaint count.
  pictures.clear();
  auto cell = std::make_shared<PostListItemCellView>();
  int repaints = 0;
  cell->needsRepaint = [&] { ++repaints; };
  cell->setData(withCover(feedPost(8, "a"), fileJson("a.png", "first", 7)));
  // Painting asks for the picture; without a signed-in servicer it comes back as none.
  QImage sink(300, 170, QImage::Format_ARGB32);
  {
    QPainter painter(&sink);
    cell->paint(&painter, sink.rect());
  }
  // The refill has to come before the drain: the request for "first_7" is then still open when the
  // card's key becomes "second_7".
  cell->setData(withCover(feedPost(9, "b"), fileJson("b.png", "second", 7)));
  EXPECT_EQ(cell->imageReuseKey, "second_7");
  // Without this drain the checks below would pass merely because the late answer had not arrived
  // yet.
  ASSERT_TRUE(testsupport::drain());
  // The first cover's answer came for a key the card no longer waits for.
  EXPECT_EQ(repaints, 0);
  EXPECT_TRUE(cell->coverPicture().isNull());
  pictures.clear();
}

}  // namespace
