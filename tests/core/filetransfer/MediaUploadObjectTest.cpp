// Picked media items: identity by UUID (equality and both hashes agree), new identities at
// creation, and what makes an item a video.
#include "core/filetransfer/MediaUploadObject.h"

#include <gtest/gtest.h>

#include <QSet>
#include <unordered_set>

using filetransfer::MediaUploadObject;

TEST(MediaUploadObject, ItemsAreEqualByTheirUuidOnly) {
  const auto photo = MediaUploadObject::createPhotoObject(QImage(2, 2, QImage::Format_RGB32), "caption");
  const auto gif = MediaUploadObject::createGIFPhotoObject(QImage(), "GIF89a", "other");
  EXPECT_NE(photo->uuidString, gif->uuidString);
  EXPECT_NE(*photo, *gif);
  EXPECT_EQ(photo->uuidString, photo->uuidString.toUpper());
  EXPECT_EQ(photo->uuidString.size(), 36);

  MediaUploadObject sameIdentity;
  sameIdentity.uuidString = photo->uuidString;
  sameIdentity.msg = "a different caption";
  EXPECT_EQ(*photo, sameIdentity);
  EXPECT_EQ(qHash(*photo), qHash(sameIdentity));
  EXPECT_EQ(std::hash<MediaUploadObject>()(*photo), std::hash<MediaUploadObject>()(sameIdentity));

  QSet<MediaUploadObject> qset{*photo, sameIdentity, *gif};
  EXPECT_EQ(qset.size(), 2);
  std::unordered_set<MediaUploadObject> stdset{*photo, sameIdentity, *gif};
  EXPECT_EQ(stdset.size(), 2);
}

TEST(MediaUploadObject, CreationFillsTheItemsFields) {
  const QImage image(3, 1, QImage::Format_RGB32);
  const auto photo = MediaUploadObject::createPhotoObject(image, "hello");
  EXPECT_EQ(photo->image, image);
  EXPECT_EQ(photo->msg, "hello");
  EXPECT_FALSE(photo->isVideo());

  const auto gif = MediaUploadObject::createGIFPhotoObject(image, "GIF89a", "gif caption");
  EXPECT_EQ(gif->gifData, "GIF89a");
  EXPECT_EQ(gif->msg, "gif caption");
  EXPECT_FALSE(gif->isVideo());

  const auto byFile = MediaUploadObject::createVideoObject(QByteArray(), QUrl::fromLocalFile("/tmp/clip.mov"));
  EXPECT_TRUE(byFile->isVideo());
  const auto byBytes = MediaUploadObject::createVideoObject("mp4 bytes", QUrl());
  EXPECT_TRUE(byBytes->isVideo());
  EXPECT_NE(byFile->uuidString, byBytes->uuidString);
}
