// The quote and edit bar: where its parts sit with and without a thumbnail, where the thumbnail
// comes from (photo item, row thumbnail, cached sticker, album photo stored or downloaded), what a
// late download may and may not change, and renderings of the bar with texts of every kind.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QPainter>

#include "ChatRoomTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/AlbumMedia.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/IMSelectMessageView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/ImageView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// The expected frames are worked out from this width. The close button, for example, starts at 700
// - 42 = 658.
constexpr int kWidth = 700;

// Paints a filled picture with a white diagonal, so it is not one flat colour. The default size is
// not square, unlike the thumbnail's 44 by 44 frame.
QImage swatch(const QColor& color, QSize size = QSize(120, 80)) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(color);
  QPainter p(&image);
  p.setPen(QPen(Qt::white, 6));
  p.drawLine(0, 0, size.width(), size.height());
  return image;
}

// A bubble item that is a photo item or not, as the photo-item reader tells.
class FakeItem : public IMMessageItem {
 public:
  // A null picture stands for an item that is not a photo. The reader installed by the thumbnail
  // test answers nothing for it, which sends the bar on to its next source.
  explicit FakeItem(QImage picture) : picture(std::move(picture)) {}
  MessageItemView* mediaView() override { return nullptr; }
  QSizeF mediaViewDisplaySize() override { return {}; }
  QImage picture;
};

// Shows one bar on top of the chat room fixture. The photo reader and the downloader are static
// hooks shared by all bars, so each test installs what it needs and TearDown() clears both.
class SelectMessageView : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    // A fatal failure in the base SetUp() returns only from that function, so without this check
    // the bar would be built on a half-made room.
    if (HasFatalFailure()) return;
    bar = std::make_unique<IMSelectMessageView>();
    bar->setLayerBackgroundColor(StyleUtil::colorWithHex(QStringLiteral("fafafa")));
    bar->resize(kWidth, IMSelectMessageView::kHeight);
    bar->show();
  }
  void TearDown() override {
    // The bar goes first, while the hooks and the room it may use are still there. The hooks have
    // to be cleared because they capture locals of the test body by reference and would otherwise
    // outlive them.
    bar.reset();
    IMSelectMessageView::setPhotoItemImage({});
    IMSelectMessageView::setPhotoDownloader({});
    roomtest::ChatRoomTest::TearDown();
  }

  // A row with text only: no item, thumbnail or sticker. The tests add the source they want to see
  // used.
  static std::shared_ptr<IMMessageUIModel> row(const QString& text) {
    return std::make_shared<IMMessageUIModel>(QStringLiteral("peer"), QStringLiteral("Peer"), 1700000000.0, text);
  }
  // An album photo whose payload names `fileName` in the account's media folder.
  static std::shared_ptr<AlbumMedia> albumPhoto(const QString& fileName) {
    // An empty fileName gives a payload that names no file, which is where the download test
    // starts.
    return AlbumMedia::createMedia(QJsonObject{{QStringLiteral("image_path"), fileName}}, 2, 1, QStringLiteral("peer"),
                                   3, QStringLiteral("album-1"), 0, false);
  }
  static void storeMedia(const QString& fileName, const QImage& image) {
    // The path comes from the media manager, so a photo whose payload has the same name leads to
    // this file. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(image.save(DNMRMediaFileManager::getFilePathByFileName(fileName), "PNG"));
  }
  // Needs both a view that is not hidden and a picture in it. A visible but empty view does not
  // count as a thumbnail.
  bool thumbnailShown() const { return !bar->imageView->isHidden() && !bar->imageView->image().isNull(); }
  int textLeft() const { return bar->titleLabel->geometry().left(); }

  std::unique_ptr<IMSelectMessageView> bar;
};

TEST_F(SelectMessageView, ATextMessageShowsItsLinesBesideTheAccentLine) {
  bar->setupTitleText(QStringLiteral("Peer"), QStringLiteral("See you at five"), row(QStringLiteral("x")));
  EXPECT_EQ(bar->pathView->geometry(), QRect(20, 10, 4, 44));
  EXPECT_EQ(bar->pathView->layer().backgroundColor, StyleUtil::colorWithHex(QStringLiteral("50c964")));
  EXPECT_EQ(bar->pathView->layer().cornerRadius, 2);
  EXPECT_EQ(bar->closeButton->geometry(), QRect(kWidth - 42, 21, 22, 22));
  // 9.5 right of the accent line; the title ends 9.5 before the close button, the text 200.5.
  EXPECT_EQ(bar->titleLabel->geometry(), QRect(34, 10, qRound(kWidth - 42 - 9.5 - 33.5), 22));
  // The left edge is 24 + 9.5 = 33.5, rounded to 34, but the width is taken from the unrounded
  // edges: 658 - 200.5 - 33.5 = 424. For the title it is 658 - 9.5 - 33.5 = 615.
  EXPECT_EQ(bar->subTitleLabel->geometry(), QRect(34, 42, qRound(kWidth - 42 - 200.5 - 33.5), 22));
  EXPECT_FALSE(thumbnailShown());
  // Stricter than the line before, which an empty view left showing would also satisfy.
  EXPECT_TRUE(bar->imageView->isHidden());
  EXPECT_EQ(bar->titleLabel->stringValue(), QStringLiteral("Peer"));
  EXPECT_EQ(bar->subTitleLabel->stringValue(), QStringLiteral("See you at five"));
  EXPECT_EQ(bar->titleLabel->font().pixelSize(), 12);

  // None shows as an empty line, not a placeholder.
  bar->setupTitleText(QString(), QString(), std::monostate());
  EXPECT_TRUE(bar->titleLabel->stringValue().isEmpty());
  // A null QString was passed in, so the bar has to turn it into an empty string that is not null.
  EXPECT_FALSE(bar->titleLabel->stringValue().isNull());
  EXPECT_TRUE(bar->subTitleLabel->stringValue().isEmpty());

  // The parts follow the host's width.
  bar->resize(500, IMSelectMessageView::kHeight);
  // No events are processed in between: the bar is shown, so resize() reaches it at once and the
  // parts must move within that call.
  EXPECT_EQ(bar->closeButton->geometry(), QRect(500 - 42, 21, 22, 22));
}

TEST_F(SelectMessageView, TheThumbnailComesFromThePhotoItemTheRowOrTheCachedSticker) {
  // Returning nothing means "not a photo item". The bar then tries the row's own thumbnail.
  IMSelectMessageView::setPhotoItemImage([](const IMMessageItem& item) -> std::optional<QImage> {
    const auto* fake = dynamic_cast<const FakeItem*>(&item);
    if (!fake || fake->picture.isNull()) return std::nullopt;
    return fake->picture;
  });
  // Three different colours, so the picture found in the bar tells which source it came from.
  const QImage photo = swatch(Qt::darkCyan);
  const QImage thumb = swatch(Qt::darkMagenta);
  const QImage sticker = swatch(Qt::darkYellow, QSize(60, 60));
  const QUrl cachedSticker = QUrl::fromLocalFile(QStringLiteral("/stickers/cached.webp"));
  // The picture is stored under the URL's string, which is how the bar has to look it up. No file
  // is written at that path.
  DNMRMediaFileManager::instance().storeImage(sticker, cachedSticker.toString());

  struct Case {
    const char* name;
    std::function<void(IMMessageUIModel&)> setUp;
    std::optional<QImage> expected;
  };
  const QList<Case> cases{
      {"a photo row's item",
       [&](IMMessageUIModel& m) {
         m.item = std::make_shared<FakeItem>(photo);
         m.thumbImage = thumb;
       },
       photo},
      {"an item of another kind falls back to the row's thumbnail",
       [&](IMMessageUIModel& m) {
         m.item = std::make_shared<FakeItem>(QImage());
         m.thumbImage = thumb;
       },
       thumb},
      {"a sticker in the image cache", [&](IMMessageUIModel& m) { m.stickerFileUrl = cachedSticker; }, sticker},
      {"a sticker not in the cache",
       [&](IMMessageUIModel& m) {
         m.stickerFileUrl = QUrl::fromLocalFile(QStringLiteral("/stickers/not-cached.webp"));
       },
       std::nullopt},
      {"a text", [](IMMessageUIModel&) {}, std::nullopt},
  };
  // The same bar serves every case, so a case without a thumbnail also checks that the one before
  // it is cleared: the uncached sticker follows directly after the cached one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = row(QStringLiteral("x"));
    c.setUp(*model);
    bar->setupTitleText(QStringLiteral("Peer"), QStringLiteral("text"), model);
    EXPECT_EQ(thumbnailShown(), c.expected.has_value());
    if (c.expected) {
      // The view keeps the picture at its full size. Only its frame, checked next, is 44 by 44.
      EXPECT_EQ(bar->imageView->image(), *c.expected);
      EXPECT_EQ(bar->imageView->geometry(), QRect(34, 10, 44, 44));
      // 9.5 right of the thumbnail: 33.5 + 44 + 9.5.
      EXPECT_EQ(textLeft(), 87);
      EXPECT_EQ(bar->subTitleLabel->geometry().left(), 87);
    } else {
      // Without a thumbnail the text moves back to just right of the accent line, 33.5 rounded to
      // 34.
      EXPECT_EQ(textLeft(), 34);
    }
  }
}

TEST_F(SelectMessageView, AnAlbumPhotoShowsItsStoredFileOrItsDownloadOnceIn) {
  storeMedia(QStringLiteral("stored.png"), swatch(Qt::darkGreen));
  int downloads = 0;
  IMSelectMessageView::setPhotoDownloader(
      [&](const std::shared_ptr<MessageProtocol>&, std::function<void(bool)>) { ++downloads; });
  bar->setupTitleText(QStringLiteral("Peer"), QStringLiteral("photo"), albumPhoto(QStringLiteral("stored.png")));
  EXPECT_TRUE(thumbnailShown());
  // A file already in the media folder is shown within the call, and the downloader is not asked.
  EXPECT_EQ(downloads, 0);

  // Not stored yet: no thumbnail first, then the downloaded one (the download records the file
  // on the photo, as the transfer hub does).
  std::function<void(bool)> finish;
  std::shared_ptr<MessageProtocol> asked;
  IMSelectMessageView::setPhotoDownloader(
      [&](const std::shared_ptr<MessageProtocol>& photo, std::function<void(bool)> done) {
        // The hook keeps the completion instead of calling it, so the test decides when the
        // download ends and can look at the bar before that.
        asked = photo;
        finish = std::move(done);
      });
  const auto missing = albumPhoto(QString());
  bar->setupTitleText(QStringLiteral("Peer"), QStringLiteral("photo"), missing);
  EXPECT_FALSE(thumbnailShown());
  ASSERT_TRUE(finish);
  EXPECT_EQ(asked, missing);
  storeMedia(QStringLiteral("downloaded.png"), swatch(Qt::darkBlue));
  // The file and the payload naming it must both be in place before the completion runs, because
  // the bar then looks the photo up again.
  missing->setText(MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("image_path"), "downloaded.png"}}));
  // The completion is called on another thread, so the bar has to bring the change back to the UI
  // thread. join() ends that thread first, and the wait below runs the event loop that lets the
  // change arrive.
  std::thread([f = finish] { f(true); }).join();
  ASSERT_TRUE(testsupport::spinUntil([&] { return thumbnailShown(); }));
  EXPECT_EQ(bar->subTitleLabel->stringValue(), QStringLiteral("photo"));
  EXPECT_EQ(textLeft(), 87);
}

TEST_F(SelectMessageView, ALateDownloadChangesNothingItShouldNot) {
  // Holds only the newest completion: each download the bar asks for overwrites the one before.
  std::function<void(bool)> finish;
  int downloads = 0;
  IMSelectMessageView::setPhotoDownloader([&](const std::shared_ptr<MessageProtocol>&, std::function<void(bool)> done) {
    ++downloads;
    finish = std::move(done);
  });

  // A failed download leaves the bar without thumbnail.
  bar->setupTitleText(QStringLiteral("Peer"), QStringLiteral("photo"), albumPhoto(QStringLiteral("gone.png")));
  finish(false);
  // Lets whatever the completion posted run before the bar is looked at. Checked earlier, a wrong
  // late change could be missed.
  EXPECT_TRUE(testsupport::drain());
  EXPECT_FALSE(thumbnailShown());
  EXPECT_EQ(downloads, 1);

  // "Stored" while the file is still not found: filled once more, not downloaded in a loop.
  bar->setupTitleText(QStringLiteral("Peer"), QStringLiteral("photo"), albumPhoto(QStringLiteral("gone.png")));
  finish(true);
  EXPECT_TRUE(testsupport::drain());
  EXPECT_FALSE(thumbnailShown());
  // Two in total, one for each setupTitleText() so far. Asking again after the second completion
  // would make it 3.
  EXPECT_EQ(downloads, 2);

  // The bar took another message meanwhile: the photo's late arrival does not replace it.
  const auto photo = albumPhoto(QStringLiteral("late.png"));
  bar->setupTitleText(QStringLiteral("Peer"), QStringLiteral("photo"), photo);
  bar->setupTitleText(QStringLiteral("Other"), QStringLiteral("a text now"), row(QStringLiteral("x")));
  // The file is stored so that a bar still following the photo would find a picture. Without it
  // the check would pass for the wrong reason.
  storeMedia(QStringLiteral("late.png"), swatch(Qt::red));
  // This is still the photo's completion, since a text row has nothing to download and leaves
  // finish alone.
  finish(true);
  EXPECT_TRUE(testsupport::drain());
  EXPECT_FALSE(thumbnailShown());
  EXPECT_EQ(bar->titleLabel->stringValue(), QStringLiteral("Other"));

  // The bar is gone before the download ends.
  bar->setupTitleText(QStringLiteral("Peer"), QStringLiteral("photo"), albumPhoto(QStringLiteral("later.png")));
  bar.reset();
  // The test's copy of the completion outlives the bar, so it must notice that the bar is gone and
  // not touch it. Reaching the end without a crash is the check.
  finish(true);
  EXPECT_TRUE(testsupport::drain());
}

TEST_F(SelectMessageView, RendersTextsOfEveryKind) {
  struct Case {
    const char* name;
    QString title;
    QString text;
    QImage thumb;
  };
  const QList<Case> cases{
      {"short", QStringLiteral("Alice"), QStringLiteral("OK"), {}},
      {"long",
       QStringLiteral("Alexandra Konstantinopoulou-Fitzgerald of the design team and the review board"),
       QStringLiteral("Here is the long message that goes on and on about the quarterly review and what we should "
                      "bring to the meeting on Thursday, including the slides"),
       {}},
      {"emoji", QStringLiteral("Bob"), QStringLiteral("\U0001F389\U0001F389\U0001F602\U0001F44D"), {}},
      {"rtl",
       QStringLiteral("\u05D3\u05E0\u05D4"),
       QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0643\u064A\u0641 \u062D\u0627\u0644\u0643 "
                      "\u0627\u0644\u064A\u0648\u0645\u061F"),
       {}},
      {"mixed",
       QStringLiteral("\u738B\u5C0F\u660E"),
       QStringLiteral("\u660E\u5929 meeting \u0E1E\u0E23\u0E38\u0E48\u0E07\u0E19\u0E35\u0E49 \U0001F44C"),
       {}},
      {"photo", QStringLiteral("Alice"), QStringLiteral("Photo caption"), swatch(QColor("#3b7dd8"), QSize(160, 100))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = row(c.text);
    // A null image leaves the row without a thumbnail, so just the photo case is drawn with the
    // text moved right.
    model->thumbImage = c.thumb;
    bar->setupTitleText(c.title, c.text, model);
    EXPECT_FALSE(testsupport::saveSnapshot(bar.get(), QStringLiteral("select-message-bar-%1").arg(c.name)).isNull());
  }
}

}  // namespace
