// The row model: GIF display sizes, equality and copies, the guarded file locations and the
// plain initialiser's defaults.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "MessageRows.h"
#include "TestSupport.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/cells/IMMessageBoardAnnounceItem.h"
#include "ui/cells/IMMessageUIModel.h"

namespace {

// The file is closed when `file` goes out of scope, so it is on disk by the time the caller has
// the URL. It is removed with `dir`, which must outlive the use of the URL.
QUrl touch(const QTemporaryDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
  return QUrl::fromLocalFile(path);
}

TEST(ModelTest, GifDisplaySizes) {
  struct Case {
    bool hasUrl;
    QSizeF gif;
    QSizeF shown;
  };
  // Both sides are scaled by one factor, so the shape is kept: 600x150 is multiplied by 300/600,
  // and 40x20 by 50/40. A missing URL or a side of zero gives the fixed 100x100 instead.
  const Case cases[] = {
      {true, {600, 150}, {300, 75}},    // larger side brought down to 300
      {true, {40, 20}, {50, 25}},       // both under 50: the nearer side reaches 50
      {true, {40, 80}, {40, 80}},       // only one side under 50: unchanged
      {true, {320, 320}, {300, 300}},   //
      {true, {300, 300}, {300, 300}},   // exactly the bound stays
      {false, {600, 150}, {100, 100}},  // no URL
      {true, {0, 0}, {100, 100}},       // no usable size
      {true, {0, 30}, {100, 100}},
  };
  for (const Case& c : cases) {
    IMMessageUIModel model(QStringLiteral("a"), QStringLiteral("A"), 1.0);
    if (c.hasUrl) model.gifUrl = QUrl(QStringLiteral("https://gif.example/a.gif"));
    model.gifSize = c.gif;
    const QSizeF shown = model.getGIFDisplaySize();
    EXPECT_NEAR(shown.width(), c.shown.width(), 1e-9) << c.gif.width() << "x" << c.gif.height();
    EXPECT_NEAR(shown.height(), c.shown.height(), 1e-9) << c.gif.width() << "x" << c.gif.height();
  }
}

TEST(ModelTest, EqualityFollowsTheRecord) {
  auto record = messagerows::chat(7).id(41).build();
  auto sameRow = messagerows::chat(7).id(41).build();
  auto otherRow = messagerows::chat(7).id(42).build();

  // `a` and `b` differ in sender and date but share row id 41; `a` and `c` agree in both but have
  // row ids 41 and 42. Comparing the models' own fields would fail both of the first two checks.
  IMMessageUIModel a(QStringLiteral("a"), QString(), 1.0);
  a.tag = record;
  IMMessageUIModel b(QStringLiteral("b"), QString(), 2.0);
  b.tag = sameRow;
  IMMessageUIModel c(QStringLiteral("a"), QString(), 1.0);
  c.tag = otherRow;
  EXPECT_TRUE(a.isEqual(&b)) << "two models of the same stored message";
  EXPECT_FALSE(a.isEqual(&c));
  EXPECT_TRUE(a.isEqual(a.copy().get()));

  IMMessageUIModel empty1(QStringLiteral("a"), QString(), 1.0);
  IMMessageUIModel empty2(QStringLiteral("a"), QString(), 1.0);
  EXPECT_FALSE(empty1.isEqual(&empty2)) << "a model without a record equals no other model";
  EXPECT_TRUE(empty1.isEqual(&empty1));
  EXPECT_FALSE(a.isEqual(nullptr));

  // Same global id, different row ids: still the same message.
  auto byGlobal1 = messagerows::chat(7).id(1).globalId(900).build();
  // Row ids 1 and 2 differ, so the match rests on global id 900. The records above set no global
  // id and still come out unequal, so two unset ones do not count as a match.
  auto byGlobal2 = messagerows::chat(7).id(2).globalId(900).build();
  IMMessageUIModel g1(QString(), QString(), 1.0);
  g1.tag = byGlobal1;
  IMMessageUIModel g2(QString(), QString(), 1.0);
  g2.tag = byGlobal2;
  EXPECT_TRUE(g1.isEqual(&g2));
}

TEST(ModelTest, CopyCarriesFieldsButNotTheForwardedLine) {
  auto record = messagerows::group(3).id(5).text(QStringLiteral("{\"msg\":\"hi\"}")).build();
  IMMessageUIModel model(QStringLiteral("alice"), QStringLiteral("Alice"), 12.5, QStringLiteral("hi"));
  model.tag = record;
  model.msgType = 8;
  model.maskType = 2;
  model.fileSize = 1234;
  model.videoDuration = 7;
  model.gifSize = QSizeF(10, 20);
  model.showDateLabel = true;
  model.isHTMLString = true;
  model.bubbleHidden = true;
  model.isOutgoing = true;
  model.maskColor = QColor(Qt::red);
  model.textColor = QColor(Qt::blue);
  model.item = std::make_shared<IMMessageBoardAnnounceItem>();
  model.contactSearchKey = QStringLiteral("key");
  // An optional that holds an empty text: if it were left unset, the has_value() check on the copy
  // would pass whether or not copy() drops the line.
  model.forwardFrom = RichText{};

  const auto copy = model.copy();
  EXPECT_EQ(copy->sender, QStringLiteral("alice"));
  EXPECT_EQ(copy->senderDisplayName, QStringLiteral("Alice"));
  EXPECT_EQ(copy->text, QStringLiteral("hi"));
  EXPECT_EQ(copy->date, 12.5);
  EXPECT_EQ(copy->msgType, 8);
  EXPECT_EQ(copy->maskType, 2);
  EXPECT_EQ(copy->fileSize, 1234);
  EXPECT_EQ(copy->videoDuration, 7);
  EXPECT_EQ(copy->gifSize, QSizeF(10, 20));
  EXPECT_TRUE(copy->showDateLabel && copy->isHTMLString && copy->bubbleHidden && copy->isOutgoing);
  EXPECT_EQ(copy->maskColor, QColor(Qt::red));
  EXPECT_EQ(copy->textColor, QColor(Qt::blue));
  EXPECT_EQ(copy->item, model.item) << "the item is shared, not copied";
  // A null record would also differ from model.tag and pass the next check, so its presence is
  // required first.
  ASSERT_TRUE(copy->tag);
  EXPECT_NE(copy->tag, model.tag) << "the record is copied";
  // Copying the record as its base class would lose the GroupChat part and make this cast null.
  EXPECT_TRUE(dynamic_cast<GroupChat*>(copy->tag.get()));
  EXPECT_FALSE(copy->forwardFrom.has_value());
  EXPECT_TRUE(copy->contactSearchKey.isEmpty());
}

TEST(ModelTest, FileLocationsAreGuarded) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QUrl present = touch(dir, QStringLiteral("present.jpg"));
  const QUrl saved = touch(dir, QStringLiteral("saved.pdf"));
  const QUrl missing = QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.jpg")));

  IMMessageUIModel model(QStringLiteral("a"), QString(), 1.0);
  // The setter checks that the file exists, so the order matters: a missing file on an empty model
  // stores nothing, then a present one is stored that later missing and empty URLs must not
  // replace.
  model.setFileURL(missing);
  EXPECT_TRUE(model.fileURL().isEmpty());
  model.setFileURL(present);
  model.setFileURL(missing);
  model.setFileURL(QUrl());
  EXPECT_EQ(model.fileURL(), present) << "a missing or empty file keeps the earlier one";

  model.setSaveAsFileURL(saved);
  EXPECT_EQ(model.saveAsFileURL(), saved);
  EXPECT_EQ(model.copy()->saveAsFileURL(), saved);
  ASSERT_TRUE(QFile::remove(saved.toLocalFile()));
  EXPECT_TRUE(model.saveAsFileURL().isEmpty()) << "a saved location whose file went reads as nothing";
  ASSERT_TRUE(QFile::remove(present.toLocalFile()));
  // Taken after both files were deleted: existence is checked again on the way into the copy,
  // while fileURL() on the source returns its stored value unchecked.
  const auto copy = model.copy();
  EXPECT_TRUE(copy->saveAsFileURL().isEmpty());
  EXPECT_TRUE(copy->fileURL().isEmpty()) << "a file gone since is not carried into the copy";
  EXPECT_EQ(model.fileURL(), present) << "the source keeps what it stored";
}

TEST(ModelTest, PlainInitialiserDefaults) {
  for (const int appSize : {17, 23}) {
    // Set before the model is built, as the initialiser derives its font from this setting: 17
    // gives 14 pixels and 23 gives 20.
    InAppSettingManager::setAppFontSize(appSize);
    IMMessageUIModel model(QStringLiteral("a"), QStringLiteral("A"), 3.0);
    EXPECT_TRUE(model.text.isEmpty());
    EXPECT_EQ(model.msgType, 0);
    EXPECT_EQ(model.maskType, 0);
    EXPECT_FALSE(model.bubbleHidden);
    EXPECT_FALSE(model.isOutgoing);
    EXPECT_FALSE(model.tag);
    EXPECT_FALSE(model.item);
    EXPECT_FALSE(model.notDecoded());
    EXPECT_EQ(model.textViewFont.pixelSize(), appSize - 3);
    EXPECT_FALSE(model.textViewFont.bold());
  }
  // The setting outlives the test, so the default is put back for those that follow. The loop has
  // only EXPECT checks, which do not return early, so a failure does not skip this line.
  InAppSettingManager::setAppFontSize(InAppSettingManager::kDefaultAppFontSize);
}

TEST(ModelTest, NotDecodedAndFallbackColour) {
  IMMessageUIModel model(QStringLiteral("a"), QString(), 1.0);
  // Status -2 and kind 402 are each enough alone, as the records are built separately. Swapping
  // tag on one model also shows that the answer is not remembered.
  model.tag = messagerows::chat(1).status(-2).build();
  EXPECT_TRUE(model.notDecoded());
  model.tag = messagerows::chat(1).kind(402).build();
  EXPECT_TRUE(model.notDecoded());
  model.tag = messagerows::chat(1).build();
  EXPECT_FALSE(model.notDecoded());

  // Without a mask colour the direction decides. The model is still outgoing when maskColor is
  // set, which shows that the mask colour takes precedence.
  EXPECT_EQ(model.getBubbleColor(), QColor(0xff, 0xff, 0xff));
  model.isOutgoing = true;
  EXPECT_EQ(model.getBubbleColor(), QColor(0xAB, 0xEC, 0x81));
  model.maskColor = QColor(1, 2, 3);
  EXPECT_EQ(model.getBubbleColor(), QColor(1, 2, 3));
}

}  // namespace
