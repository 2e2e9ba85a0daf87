// The album view model: which replies make a post, and a fetch against the emulator with its
// loading indicator, for an album that exists and one that does not.
#include <gtest/gtest.h>

#include "AlbumFixture.h"

namespace {

using albumtest::AlbumTest;

TEST(AlbumViewModelReplyTest, OnlyAStatusOneReplyWithANoteObjectMakesAPost) {
  const QJsonObject note{{"noteId", 5}, {"type", "album"}};
  struct Case {
    const char* name;
    QJsonValue reply;
    bool makesPost;
  };
  const QList<Case> cases{
      {"status 1 with a note", QJsonObject{{"status", 1}, {"note", note}}, true},
      {"status 1 without a note", QJsonObject{{"status", 1}}, false},
      {"status 0 with a note", QJsonObject{{"status", 0}, {"note", note}}, false},
      {"a note that is no object", QJsonObject{{"status", 1}, {"note", QJsonArray{note}}}, false},
      {"no object at all", QJsonArray{note}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const posts::PostPtr post = AlbumViewModel::albumOfReply(c.reply);
    EXPECT_EQ(post != nullptr, c.makesPost);
    if (post) {
      EXPECT_EQ(post->noteID, 5);
    }
  }
}

TEST_F(AlbumTest, ViewModelFetchesTheAlbumAndKeepsItOnAMiss) {
  const qint64 id = createAlbum("album-room", "Trip", QJsonArray{item("a1", "alice"), item("b1", "bob")});
  AlbumViewModel model;
  QList<bool> loading;
  QList<posts::PostPtr> changed;
  model.setDataLoading([&](bool on) { loading << on; });
  model.onDataChanged = [&](const posts::PostPtr& post) { changed << post; };
  model.getAlbum(id);
  ASSERT_TRUE(testsupport::spinUntil([&] { return loading.size() == 2; }, 20000));
  EXPECT_EQ(loading, (QList<bool>{true, false}));
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(model.post, changed.first());
  EXPECT_EQ(model.post->files.size(), 2);
  EXPECT_EQ(model.post->uploadUsers.size(), 2);
  EXPECT_EQ(model.post->getMsg(), "Trip");

  // An album the service does not know (800): the indicator goes off, the post stays.
  model.getAlbum(id + 999);
  ASSERT_TRUE(testsupport::spinUntil([&] { return loading.size() == 4; }, 20000));
  EXPECT_EQ(changed.size(), 1);
  EXPECT_EQ(model.post, changed.first());
}

}  // namespace
