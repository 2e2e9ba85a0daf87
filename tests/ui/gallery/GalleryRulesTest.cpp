/*
 * Checks the gallery's rule functions on plain values, without a window, an event loop or the
 * disk. They cover which messages become gallery items, how reactions are listed and toggled, and
 * how file names are accepted, numbered and given extensions. The rules take what they need as
 * arguments, down to the test for an existing file, so each case is an input and its expected
 * result.
 */
#include <gtest/gtest.h>

#include <QJsonObject>

#include "core/database/records/Chat.h"
#include "core/foundation/MessageKinds.h"
#include "core/rooms/AlbumMedia.h"
#include "ui/gallery/GalleryRules.h"

namespace {

// The kind decides whether the photo is shown, and the id lets a test recognise it in the result.
std::shared_ptr<AlbumMedia> albumPhoto(qint64 id, int kind) {
  auto media = std::make_shared<AlbumMedia>();
  media->global_id = id;
  media->messageType = kind;
  return media;
}

TEST(GalleryRulesTest, AlbumsGiveTheirShownPhotosInOrderBeforeTheNextMessage) {
  auto album = std::make_shared<Chat>();
  album->messageType = foundation::kTypeAlbum;
  // The hidden photo stands between two shown ones, so ids 1 and 3 in the result prove both the
  // filtering and the kept order.
  album->medias = {albumPhoto(1, foundation::kTypeImage), albumPhoto(2, foundation::kTypeHidden),
                   albumPhoto(3, foundation::kTypeImage)};
  auto image = std::make_shared<Chat>();
  image->messageType = foundation::kTypeImage;
  image->global_id = 4;
  const auto items = gallery::expandAlbums({album, image});
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->global_id, 1);
  EXPECT_EQ(items[1]->global_id, 3);
  // Compares pointers: a message that is no album passes through as the same object.
  EXPECT_EQ(items[2], image);
}

TEST(GalleryRulesTest, ReactionEntriesKeepPositiveCountsOrderedAsTextAndMarkOnlyTheOwnValue) {
  // Key "2" has a count of zero and drops out, leaving "1" and "10". The own value is a number
  // matched against the whole text key, so 10 marks "10" and not "1".
  const QJsonObject value{{QStringLiteral("1"), 2}, {QStringLiteral("10"), 1}, {QStringLiteral("2"), 0}};
  using E = gallery::ReactionEntry;
  EXPECT_EQ(gallery::reactionEntries(value, std::nullopt),
            (QList<E>{{QStringLiteral("1"), 2, false}, {QStringLiteral("10"), 1, false}}));
  EXPECT_EQ(gallery::reactionEntries(value, 10),
            (QList<E>{{QStringLiteral("1"), 2, false}, {QStringLiteral("10"), 1, true}}));
  // A withdrawn reaction is no reaction of the user's.
  EXPECT_EQ(gallery::reactionEntries(value, 4),
            (QList<E>{{QStringLiteral("1"), 2, false}, {QStringLiteral("10"), 1, false}}));
  // An own value without any counts adds no entry.
  EXPECT_TRUE(gallery::reactionEntries({}, 1).isEmpty());
}

TEST(GalleryRulesTest, ChoosingTheOwnReactionWithdrawsIt) {
  // The first argument is the value chosen, the second the one already held. Choosing 3 while
  // holding 3 sends 4, the withdrawal value; choosing 3 while holding 5 or nothing sends 3.
  EXPECT_EQ(gallery::reactionToSend(3, 3), 4);
  EXPECT_EQ(gallery::reactionToSend(3, 5), 3);
  EXPECT_EQ(gallery::reactionToSend(3, std::nullopt), 3);
}

TEST(GalleryRulesTest, FileNamesWithPathsDotsOrControlCharactersAreRefused) {
  struct Case {
    QString name;
    bool usable;
  };
  // Spaces and accented letters are allowed. Two dots in a row are refused even inside a name, as
  // in a..b.jpg, and a backslash is refused like a slash. A refused name gives an empty optional,
  // not a repaired name.
  const QList<Case> cases{
      {QStringLiteral("holiday.jpg"), true},
      {QStringLiteral("résumé 2.png"), true},
      {QStringLiteral(""), false},
      {QStringLiteral("."), false},
      {QStringLiteral(".."), false},
      {QStringLiteral("../holiday.jpg"), false},
      {QStringLiteral("a..b.jpg"), false},
      {QStringLiteral("dir/holiday.jpg"), false},
      {QStringLiteral("dir\\holiday.jpg"), false},
      {QStringLiteral("line\nbreak.jpg"), false},
      {QStringLiteral("bell\x07.jpg"), false},
      {QString(QChar(0)) + QStringLiteral(".jpg"), false},
  };
  // The name is streamed into the message because all cases share this one check, and a failure
  // would not show which of them it was.
  for (const Case& c : cases) EXPECT_EQ(gallery::safeFileName(c.name).has_value(), c.usable) << c.name.toStdString();
}

TEST(GalleryRulesTest, ACollisionTakesTheNextFreeNumberedName) {
  const QStringList taken{QStringLiteral("/d/pic.jpg"), QStringLiteral("/d/pic (1).jpg"), QStringLiteral("/d/notes")};
  // Stands in for the disk: freePath() asks it about each candidate path until one is free.
  const auto exists = [&taken](const QString& path) { return taken.contains(path); };
  EXPECT_EQ(gallery::freePath(QStringLiteral("/d"), QStringLiteral("new.jpg"), exists), QStringLiteral("/d/new.jpg"));
  // Both pic.jpg and pic (1).jpg are taken, so the number goes up to 2. It goes before the
  // extension, or at the end for a name without one, such as notes.
  EXPECT_EQ(gallery::freePath(QStringLiteral("/d"), QStringLiteral("pic.jpg"), exists),
            QStringLiteral("/d/pic (2).jpg"));
  EXPECT_EQ(gallery::freePath(QStringLiteral("/d"), QStringLiteral("notes"), exists), QStringLiteral("/d/notes (1)"));
}

TEST(GalleryRulesTest, MessagePicturesProposeEightCharactersAndSaveAsJpg) {
  // The cut counts characters of the whole file name, extension included: a1b2c3d4e5f6.png loses
  // everything after the eighth, while ab.png has only six and is kept whole.
  EXPECT_EQ(gallery::messagePictureSaveBase(QStringLiteral("/m/a1b2c3d4e5f6.png")), QStringLiteral("a1b2c3d4"));
  EXPECT_EQ(gallery::messagePictureSaveBase(QStringLiteral("/m/ab.png")), QStringLiteral("ab.png"));
  EXPECT_EQ(gallery::withJpgExtension(QStringLiteral("/s/trip")), QStringLiteral("/s/trip.jpg"));
  // An existing .jpg is recognised in either case and left as typed. Another extension is kept and
  // extended, not replaced, and a name that is nothing but .jpg counts as having no extension.
  EXPECT_EQ(gallery::withJpgExtension(QStringLiteral("/s/trip.JPG")), QStringLiteral("/s/trip.JPG"));
  EXPECT_EQ(gallery::withJpgExtension(QStringLiteral("/s/trip.png")), QStringLiteral("/s/trip.png.jpg"));
  EXPECT_EQ(gallery::withJpgExtension(QStringLiteral("/s/.jpg")), QStringLiteral("/s/.jpg.jpg"));
}

TEST(GalleryRulesTest, OpenedFilesHaveOurExtensionWhateverTheirName) {
  EXPECT_TRUE(gallery::hasForcedExtension(QStringLiteral("/m/x.JPG"), gallery::OpenKind::Picture));
  EXPECT_FALSE(gallery::hasForcedExtension(QStringLiteral("/m/x.desktop"), gallery::OpenKind::Picture));
  // Only the last extension counts: x.jpg.sh contains .jpg but ends in .sh, so it does not pass as
  // a picture.
  EXPECT_FALSE(gallery::hasForcedExtension(QStringLiteral("/m/x.jpg.sh"), gallery::OpenKind::Picture));
  EXPECT_TRUE(gallery::hasForcedExtension(QStringLiteral("/m/x.mp4"), gallery::OpenKind::Video));
  EXPECT_EQ(gallery::forcedExtension(gallery::OpenKind::Gif), QStringLiteral("gif"));
}

}  // namespace
