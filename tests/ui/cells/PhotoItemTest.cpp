// The photo bubble item: sizes by the display rule and the caption, the expired states, where a
// picture comes from (memory, the media folder, the download servicer), that one load runs at a
// time and an ended one is not repeated, GIFs that play on the frame clock, and the colours.
#include <QDir>
#include <QFileInfo>
#include <QTextLayout>

#include "PhotoItemFixture.h"
#include "TestPictures.h"
#include "ui/cells/IMMessagePhotoItem.h"

using namespace phototest;
using celltest::json;
using View = photoview::IMMessagePhotoItemView;

namespace {

class PhotoItemTest : public PhotoTest {
 protected:
  // Builds an item whose payload is present twice, as mediaInfo and as the text of its record, as
  // a real row would have it. The default date of one day ago is recent enough for a missing file
  // to be fetched. Finished loads are appended to loadsDone, so tests with several items read them
  // by order of completion.
  std::shared_ptr<IMMessagePhotoItem> item(const QJsonObject& payload, double date = daysAgo(1)) {
    auto it = std::make_shared<IMMessagePhotoItem>();
    it->mediaInfo = payload;
    it->messageData = celltest::record<Chat>(2, QStringLiteral("peer.one"), json(payload));
    it->messageDate = date;
    it->imageLoadDone = [this](const QImage& image, bool sizeChanged) { loadsDone.append({image, sizeChanged}); };
    return it;
  }
  // The default name matches no file the tests store, so such an item ends up at the recorded
  // fetch. There is no GIF entry; tests that want one insert gif_path or gif_key themselves.
  static QJsonObject payload(const QString& thumb = QStringLiteral("thumb_missing.jpg")) {
    return QJsonObject{{"thumb_path", thumb}, {"thumb_key", "k1"}};
  }
  static RichText forwardLine(const QString& text) {
    RichText line;
    RichTextRun run;
    run.text = text;
    line.runs.append(run);
    return line;
  }
  QList<QPair<QImage, bool>> loadsDone;
};

TEST_F(PhotoItemTest, PictureSizesFollowTheDisplayRuleFromThePayloadOrThePicture) {
  struct Case {
    QSizeF source;
    QSizeF shown;
  };
  // Pictures are fitted into 350 by 250 with their shape kept: 1000x500 is scaled by 0.35 to
  // 350x175, and 500x1000 by 0.25 to 125x250. 3000x100 would be under 12 high at that width, so
  // its height is held at 50. 20x10 grows until its longer side is 50, while 40x60 stays as it is
  // because its longer side already exceeds 50.
  const Case cases[] = {
      {{1000, 500}, {350, 175}}, {{500, 1000}, {125, 250}}, {{3000, 100}, {350, 50}},
      {{20, 10}, {50, 25}},      {{40, 60}, {40, 60}},      {{250, 250}, {250, 250}},
  };
  for (const Case& c : cases) {
    IMMessagePhotoItem announced;
    announced.setImageSize(c.source);
    EXPECT_EQ(announced.mediaViewDisplaySize(), c.shown) << c.source.width() << "x" << c.source.height();
    IMMessagePhotoItem loaded;
    // The announced size is deliberately wrong. The expected result can only come out if the
    // loaded picture's own size replaces it.
    loaded.setImageSize(QSizeF(1, 1));
    loaded.setImage(picture(c.source.toSize(), Qt::red));
    EXPECT_EQ(loaded.mediaViewDisplaySize(), c.shown) << c.source.width() << "x" << c.source.height();
    // No sliver of the bubble colour under the picture, whatever its shape.
    loaded.mediaView();
    EXPECT_GE(loaded.builtView()->backdropFrame.bottom(), loaded.builtView()->innerFrame.bottom());
  }
  IMMessagePhotoItem unknown;
  // With neither a picture nor an announced size, the item falls back to a 200 by 200 square.
  EXPECT_EQ(unknown.mediaViewDisplaySize(), QSizeF(200, 200));
}

// The chat's bubble width bounds a picture, which keeps its shape: a narrow chat (a squeezed window,
// the posts panel open) never shows a photo running past its edge.
TEST_F(PhotoItemTest, APictureNarrowsWithTheChatAndKeepsItsShape) {
  // Stands in for the chat and lets each case set the bubble width. It is declared outside the
  // loop, so it outlives the items that point to it.
  struct Narrow : IMMessageItemDelegate {
    double width = 500;
    double imMessageItemGetMaxWidth(IMMessageItem*) override { return width; }
  } chat;
  QObject owner;
  struct Case {
    double chatWidth;
    QSizeF shown;
  };
  // Widths of 500 and 350 leave the 350x175 result alone. 200 scales it to 200x100, and 73 gives
  // 73x36.5, so a fractional height is not rounded. A negative width, as a layout may report
  // before it has settled, ends at the lower bound of 40 and gives 40x20.
  const Case cases[] = {{500, {350, 175}}, {350, {350, 175}}, {200, {200, 100}}, {73, {73, 36.5}}, {-40, {40, 20}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chatWidth);
    chat.width = c.chatWidth;
    IMMessagePhotoItem loaded;
    loaded.setBaseDelegate(&chat, &owner);
    loaded.setImageSize(QSizeF(1, 1));
    loaded.setImage(picture(QSize(1000, 500), Qt::red));
    EXPECT_EQ(loaded.mediaViewDisplaySize(), c.shown);
    loaded.mediaView();
    EXPECT_LE(loaded.builtView()->backdropFrame.right(), c.shown.width());
    IMMessagePhotoItem announced;
    announced.setBaseDelegate(&chat, &owner);
    // The same width limit has to hold before the picture arrives, otherwise the row would change
    // its height once the load finished.
    announced.setImageSize(QSizeF(1000, 500));
    EXPECT_EQ(announced.mediaViewDisplaySize(), c.shown);
  }
}

TEST_F(PhotoItemTest, CaptionWidensTheBubbleUpTo500AndIsMeasuredAtTheWidthItIsDrawnAt) {
  // The samples cover a short text, wrapping prose, right-to-left script, emoji outside the basic
  // plane, mixed scripts and a long run without spaces, since each can measure differently from
  // how it is drawn.
  const QString captions[] = {
      QStringLiteral("Hi"),
      QStringLiteral("A caption that is a good deal longer than the picture is wide, so that it has to wrap "
                     "onto several lines under the photo of the harbour at dusk"),
      QStringLiteral("صورة من الرحلة إلى البحر مع العائلة والأصدقاء في نهاية الأسبوع الماضي"),
      QStringLiteral("😀😀🎉🎉👍"),
      QStringLiteral("Tokyo 東京 trip with ราตรี and שלום"),
      QStringLiteral("width-exactly-fitting-caption-without-spaces-that-goes-on-and-on-and-on-and-on"),
  };
  for (const QString& caption : captions) {
    IMMessagePhotoItem photo;
    photo.setImage(picture(QSize(200, 100), Qt::darkCyan));
    photo.caption = caption;
    const QSizeF size = photo.mediaViewDisplaySize();
    EXPECT_GE(size.width(), 200) << caption.toStdString();
    EXPECT_LE(size.width(), 500) << caption.toStdString();
    photo.mediaView();
    ASSERT_TRUE(photo.builtView() && photo.builtView()->caption);
    const photoview::CaptionLabel& label = *photo.builtView()->caption;
    // The label is 20 narrower than the bubble. The same reduced width goes into
    // getCaptionNeedHeight below; measuring at the full width could count too few lines and cut
    // off the last one.
    EXPECT_EQ(label.frame.width(), size.width() - 20);
    // The label's own layout, the one every paint draws, fits inside the label: nothing is cut off.
    ASSERT_TRUE(label.laidOut);
    const QTextLayout& layout = *label.laidOut;
    ASSERT_GT(layout.lineCount(), 0);
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    EXPECT_LE(last.y() + last.height(), label.frame.height() + 0.01) << caption.toStdString();
    for (int i = 0; i < layout.lineCount(); ++i)
      EXPECT_LE(layout.lineAt(i).naturalTextWidth(), label.frame.width() + 0.01) << caption.toStdString();
    // The height is made of the picture's 100, a fixed 16 around the caption, and the caption's
    // height at the label's width.
    EXPECT_DOUBLE_EQ(size.height(), 100 + 16 + photo.getCaptionNeedHeight(size.width() - 20));
  }
  IMMessagePhotoItem shortOne;
  shortOne.setImage(picture(QSize(200, 100), Qt::darkCyan));
  shortOne.caption = QStringLiteral("Hi");
  // A caption that fits under the picture leaves the width at the picture's 200; the next one
  // needs more and lands strictly between 200 and the limit of 500.
  EXPECT_EQ(shortOne.mediaViewDisplaySize().width(), 200);
  shortOne.caption = QStringLiteral("A caption a little wider than the picture");
  const double width = shortOne.mediaViewDisplaySize().width();
  EXPECT_GT(width, 200);
  EXPECT_LT(width, 500);
  // A caption that widened the bubble stays on one line.
  shortOne.mediaView();
  QTextLayout layout;
  // The text is laid out again, independently, at the width the label really got. If the bubble
  // were widened by even slightly too little, the last word would wrap and the count would be 2.
  photoview::layoutCaption(layout, shortOne.caption, IMMessagePhotoItem::captionFont(),
                           shortOne.builtView()->caption->frame.width());
  EXPECT_EQ(layout.lineCount(), 1);
  IMMessagePhotoItem longOne;
  longOne.setImage(picture(QSize(200, 100), Qt::darkCyan));
  // This is the long harbour caption, which would need more than 500 on one line and therefore
  // stops at the limit.
  longOne.caption = captions[1];
  EXPECT_EQ(longOne.mediaViewDisplaySize().width(), 500);
}

TEST_F(PhotoItemTest, ExpiredStatesDrawTheirPlaceholder) {
  // Mask types 1 and 2 both replace the whole bubble: size, forward line and caption of the item
  // are ignored, although all of them are set here.
  for (int mask : {1, 2}) {
    IMMessagePhotoItem photo;
    photo.setImage(picture(QSize(1000, 500), Qt::red));
    photo.caption = QStringLiteral("caption");
    photo.forwardDisplayString = forwardLine(QStringLiteral("Forwarded from Ann"));
    photo.maskType = mask;
    EXPECT_EQ(photo.mediaViewDisplaySize(), QSizeF(200, 200));
    photo.mediaView();
    EXPECT_EQ(photo.builtView()->layout, View::Layout::Expired);
    EXPECT_TRUE(photo.builtView()->expiredOverlay);
    EXPECT_FALSE(photo.builtView()->forward);
    EXPECT_FALSE(photo.builtView()->caption);
    // The placeholder is inset by 2 on each side, hence 200 - 4 = 196.
    EXPECT_EQ(photo.builtView()->picture.frame, QRectF(2, 2, 196, 196));
  }
  IMMessagePhotoItem forwarded;
  forwarded.setImageSize(QSizeF(1000, 500));
  forwarded.forwardDisplayString = forwardLine(QStringLiteral("Forwarded from Ann"));
  forwarded.caption = QStringLiteral("caption");
  forwarded.maskType = 3;
  // Mask type 3 keeps the size the message would have had, so the forward line still has its
  // place. It is taken before the view is built and compared with the built size below.
  const QSizeF normal = forwarded.mediaViewDisplaySize();
  EXPECT_NE(normal, QSizeF(200, 200));
  forwarded.mediaView();
  EXPECT_EQ(forwarded.builtView()->layout, View::Layout::ForwardExpired);
  EXPECT_EQ(forwarded.builtView()->size, normal);
  ASSERT_TRUE(forwarded.builtView()->forward);
  // The forward line uses the same inset of 2 as the picture and has a fixed height of 50.
  EXPECT_EQ(forwarded.builtView()->forward->frame, QRectF(2, 2, normal.width() - 4, 50));
  EXPECT_FALSE(forwarded.builtView()->caption);
}

TEST_F(PhotoItemTest, MemoryCacheHitIsShownAtOnceAndReportedWithWhetherTheSizeChanged) {
  DNMRMediaFileManager::instance().storeImage(picture(QSize(700, 350), Qt::blue), QStringLiteral("thumb_a.jpg"));
  auto same = item(payload(QStringLiteral("thumb_a.jpg")));
  same->setImageSize(QSizeF(700, 350));
  MessageItemView* view = same->mediaView();
  // No event loop has run since mediaView was called, so the picture must have been set within
  // that call.
  EXPECT_FALSE(same->image().isNull());
  ASSERT_EQ(loadsDone.size(), 1);
  EXPECT_FALSE(loadsDone[0].second);
  // Asking again returns the same view, so a repaint neither rebuilds the bubble nor reports the
  // load a second time.
  EXPECT_EQ(same->mediaView(), view);
  EXPECT_EQ(same->mediaViewDisplaySize(), QSizeF(350, 175));
  EXPECT_TRUE(thumbs.isEmpty());

  auto other = item(payload(QStringLiteral("thumb_a.jpg")));
  // The announced 100x100 disagrees with the cached 700x350, so the load reports a size change.
  // The picture is there before the bubble is laid out, which is why the view already has the
  // final 350x175.
  other->setImageSize(QSizeF(100, 100));
  other->mediaView();
  ASSERT_EQ(loadsDone.size(), 2);
  EXPECT_TRUE(loadsDone[1].second);
  EXPECT_EQ(other->builtView()->size, QSizeF(350, 175));
}

TEST_F(PhotoItemTest, StoredThumbnailIsReadOffTheGuiThreadAndKeptInTheMemoryCache) {
  storeMediaFile(QStringLiteral("thumb_b.png"), png(picture(QSize(400, 300), Qt::darkGreen)));
  auto photo = item(payload(QStringLiteral("thumb_b.png")));
  photo->setImageSize(QSizeF(400, 300));
  photo->mediaView();
  // The first call only starts the read. Running together with a null image shows that the file
  // was not decoded inside mediaView.
  EXPECT_EQ(photo->thumbLoadState(), IMMessagePhotoItem::LoadState::Running);
  EXPECT_TRUE(photo->image().isNull());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !photo->image().isNull(); }));
  EXPECT_EQ(photo->image().size(), QSize(400, 300));
  EXPECT_EQ(photo->maskType, 0);
  EXPECT_FALSE(DNMRMediaFileManager::instance().imageFromCacheForKey(QStringLiteral("thumb_b.png")).isNull());
  ASSERT_EQ(loadsDone.size(), 1);
  EXPECT_FALSE(loadsDone[0].second);
  // The bubble built before the picture came shows it now.
  ASSERT_TRUE(photo->builtView());
  EXPECT_FALSE(photo->builtView()->picture.image.isNull());

  // The memory cache now holds thumb_b.png from the first item. Clearing it forces the marked item
  // to read the file again.
  DNMRMediaFileManager::instance().clearCache();
  QJsonObject expired = payload(QStringLiteral("thumb_b.png"));
  expired.insert("expired", 1);
  auto marked = item(expired);
  marked->mediaView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !marked->image().isNull(); }));
  // An expired message whose file is still in the folder gets type 2 and shows its own picture.
  // Type 1 is for a message whose file is gone.
  EXPECT_EQ(marked->maskType, 2);
  EXPECT_TRUE(thumbs.isEmpty());

  // The file exists but cannot be decoded. The load has to end without a picture or a mask, and it
  // must not turn into a download.
  storeMediaFile(QStringLiteral("thumb_c.png"), QByteArray("not a picture"));
  auto broken = item(payload(QStringLiteral("thumb_c.png")));
  broken->mediaView();
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return broken->thumbLoadState() != IMMessagePhotoItem::LoadState::Running; }));
  EXPECT_TRUE(broken->image().isNull());
  EXPECT_EQ(broken->maskType, 0);
  broken->mediaView();
  // Queued work is run first; without this a wrongly started fetch might not have been recorded
  // yet and the empty list would prove nothing.
  testsupport::drain();
  EXPECT_TRUE(thumbs.isEmpty());
}

TEST_F(PhotoItemTest, OneDownloadAtATimeWhateverTheRepaintsAndAFailureIsNotRepeated) {
  QJsonObject withGif = payload();
  withGif.insert("gif_key", "gk");
  // Thirty days is the edge that still fetches; the same payload at 31 days gets the placeholder
  // in the test of missing files.
  auto photo = item(withGif, daysAgo(30));
  for (int i = 0; i < 6; ++i) {
    // Every call finds no picture, so without the Running state each of the six rounds would start
    // another thumbnail and another GIF fetch.
    photo->mediaView();
    photo->mediaViewDisplaySize();
  }
  ASSERT_EQ(thumbs.size(), 1);
  ASSERT_EQ(gifs.size(), 1);
  EXPECT_EQ(thumbs[0].row, photo->messageData);
  EXPECT_EQ(gifs[0].row, photo->messageData);
  // An empty result with status 0 is an ordinary failure. In these tests status 1 comes with the
  // bytes and status 3 says the server's copy has expired.
  thumbs[0].completion(std::nullopt, 0, QStringLiteral("failed"));
  gifs[0].completion(std::nullopt, 0, QStringLiteral("failed"));
  testsupport::drain();
  EXPECT_EQ(photo->thumbLoadState(), IMMessagePhotoItem::LoadState::Failed);
  for (int i = 0; i < 3; ++i) photo->mediaView();
  // Dropping the built views does not reset the load states. If it did, each new layout of the row
  // would retry a download that has already failed.
  photo->clearCachedMediaViews();
  photo->mediaView();
  EXPECT_EQ(thumbs.size(), 1);
  EXPECT_EQ(gifs.size(), 1);
  EXPECT_EQ(photo->maskType, 0);
}

TEST_F(PhotoItemTest, MissingFileOfAnOldOrExpiredMessageShowsThePlaceholderWithoutAFetch) {
  QJsonObject expired = payload();
  expired.insert("expired", 1);
  // Either reason is enough alone: the first message is too old without being marked, the second
  // is two days old but marked expired.
  const std::pair<QJsonObject, double> cases[] = {{payload(), daysAgo(31)}, {expired, daysAgo(2)}};
  for (const auto& [info, date] : cases) {
    auto photo = item(info, date);
    photo->mediaView();
    EXPECT_EQ(photo->maskType, 1);
    // The placeholder artwork is stored as the item's image, so a non-null image does not mean
    // that the real picture was loaded.
    EXPECT_FALSE(photo->image().isNull());
    EXPECT_EQ(photo->mediaViewDisplaySize(), QSizeF(200, 200));
  }
  EXPECT_TRUE(thumbs.isEmpty());
}

TEST_F(PhotoItemTest, ServerExpiredPictureShowsTheArtworkInTheBuiltBubbleAtOnce) {
  auto photo = item(payload());
  photo->setImageSize(QSizeF(1000, 500));
  // The pointer is kept to show that the answer changes this very view instead of replacing it.
  const MessageItemView* built = photo->mediaView();
  ASSERT_EQ(thumbs.size(), 1);
  int repaints = 0;
  QObject::connect(photo.get(), &IMMessageItem::needsDisplay, [&] { ++repaints; });
  thumbs[0].completion(std::nullopt, 3, QStringLiteral("expired"));
  testsupport::drain();
  EXPECT_EQ(photo->maskType, 1);
  EXPECT_EQ(photo->builtView(), built);
  // The layout is chosen when a view is built, so the open bubble keeps its Normal layout and only
  // swaps in the artwork. The Expired layout and its 200 by 200 size appear after the views are
  // cleared and built again.
  EXPECT_EQ(photo->builtView()->layout, View::Layout::Normal);
  EXPECT_FALSE(photo->builtView()->picture.image.isNull());
  EXPECT_GE(repaints, 1);
  photo->clearCachedMediaViews();
  photo->mediaView();
  EXPECT_EQ(photo->builtView()->layout, View::Layout::Expired);
  EXPECT_EQ(photo->builtView()->size, QSizeF(200, 200));
  // An expired answer is not reported as a finished load, unlike the plain failure of a forwarded
  // photo, which does call imageLoadDone.
  EXPECT_TRUE(loadsDone.isEmpty());
}

TEST_F(PhotoItemTest, ForwardedPhotoWhoseDownloadFailsBecomesTheForwardedPlaceholder) {
  auto photo = item(payload());
  photo->setImageSize(QSizeF(500, 1000));
  photo->forwardDisplayString = forwardLine(QStringLiteral("Forwarded from Ann"));
  photo->mediaView();
  ASSERT_EQ(thumbs.size(), 1);
  thumbs[0].completion(std::nullopt, 0, QStringLiteral("network"));
  testsupport::drain();
  // The forward line makes the difference: the same failure with status 0 leaves an ordinary photo
  // at mask type 0.
  EXPECT_EQ(photo->maskType, 3);
  ASSERT_EQ(loadsDone.size(), 1);
  // The callback still runs once, with a null image and no size change, so receivers have to cope
  // with an empty picture.
  EXPECT_TRUE(loadsDone[0].first.isNull());
  EXPECT_FALSE(loadsDone[0].second);
  EXPECT_EQ(photo->builtView()->layout, View::Layout::Normal);
  photo->clearCachedMediaViews();
  photo->mediaView();
  EXPECT_EQ(photo->builtView()->layout, View::Layout::ForwardExpired);
  // 500x1000 is scaled by 0.25 to 125x250, so the forwarded placeholder takes the announced size
  // and not the 200 square.
  EXPECT_EQ(photo->builtView()->size, QSizeF(125, 250));
  EXPECT_TRUE(photo->builtView()->forward);
}

TEST_F(PhotoItemTest, DownloadedThumbnailIsKeptUnderTheNameTheServicerWrote) {
  auto photo = item(payload());
  photo->setImageSize(QSizeF(300, 200));
  photo->mediaView();
  ASSERT_EQ(thumbs.size(), 1);
  // The payload still says thumb_missing.jpg; the name in the answer differs, so the cache check
  // below shows which of the two is used as the key.
  thumbs[0].completion(png(picture(QSize(300, 200), Qt::magenta)), 1, json({{"thumb_path", "thumb_new.png"}}));
  testsupport::drain();
  EXPECT_EQ(photo->image().size(), QSize(300, 200));
  EXPECT_EQ(photo->thumbLoadState(), IMMessagePhotoItem::LoadState::Done);
  EXPECT_FALSE(DNMRMediaFileManager::instance().imageFromCacheForKey(QStringLiteral("thumb_new.png")).isNull());
  ASSERT_EQ(loadsDone.size(), 1);
  EXPECT_FALSE(loadsDone[0].second);
  // The announced size was right, so the built view survives and is only given its picture.
  EXPECT_TRUE(photo->builtView());

  // A picture of another size than announced: the row is laid out again.
  auto resized = item(payload());
  resized->setImageSize(QSizeF(100, 100));
  resized->mediaView();
  ASSERT_EQ(thumbs.size(), 2);
  thumbs[1].completion(png(picture(QSize(300, 200), Qt::magenta)), 1, json({{"thumb_path", "thumb_new2.png"}}));
  testsupport::drain();
  ASSERT_EQ(loadsDone.size(), 2);
  EXPECT_TRUE(loadsDone[1].second);
  // The view was laid out for 100x100 and no longer fits, so it is dropped; the next mediaView
  // call builds it at the new size.
  EXPECT_FALSE(resized->builtView());
}

TEST_F(PhotoItemTest, CompletionAfterTheItemIsGoneIsDropped) {
  auto photo = item(payload());
  photo->mediaView();
  ASSERT_EQ(thumbs.size(), 1);
  // This releases the test's only reference while the recorded completion lives on in thumbs.
  // Answering it must neither touch the destroyed item nor leave the picture in the cache.
  photo.reset();
  thumbs[0].completion(png(picture(QSize(30, 30), Qt::red)), 1, json({{"thumb_path", "gone.png"}}));
  testsupport::drain();
  EXPECT_TRUE(loadsDone.isEmpty());
  EXPECT_TRUE(DNMRMediaFileManager::instance().imageFromCacheForKey(QStringLiteral("gone.png")).isNull());
}

TEST_F(PhotoItemTest, GifPlaysOnTheFrameClockOnlyWhileItsRowAsksForFrames) {
  const QByteArray gif = testpictures::makeGif(60, 40, {Qt::red, Qt::green, Qt::blue}, 10);
  storeMediaFile(QStringLiteral("anim.gif"), gif);
  QJsonObject info = payload();
  // The GIF is named by a file in the media folder, so it is read from there asynchronously and
  // recorded as no GIF fetch.
  info.insert("gif_path", "anim.gif");
  auto photo = item(info);
  photo->mediaView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return photo->gifImage() != nullptr; }));
  EXPECT_TRUE(photo->builtView()->isAnimating());

  auto cell = makeCell(cells::CellKind::CustomIncoming);
  auto row = celltest::model(photo->messageData);
  row->item = photo;
  cell->setData(row, 0, {});
  EXPECT_TRUE(cell->needsFrames());

  auto still = item(payload());
  still->setImage(picture(QSize(60, 40), Qt::red));
  auto stillRow = celltest::model(still->messageData);
  stillRow->item = still;
  // The same cell is given a second row on purpose. Cells are reused, and one that kept asking for
  // frames after showing a GIF would go on repainting a still picture.
  cell->setData(stillRow, 1, {});
  EXPECT_FALSE(cell->needsFrames());

  // Downloaded once; kept under the name the servicer wrote, so the next item finds it at once.
  QJsonObject keyOnly = payload();
  // There is a key but no gif_path, so the GIF has to be fetched. The second mediaView call below
  // must not add another request.
  keyOnly.insert("gif_key", "gk2");
  auto fetched = item(keyOnly);
  fetched->mediaView();
  fetched->mediaView();
  ASSERT_EQ(gifs.size(), 1);
  gifs[0].completion(gif, 1, json({{"gif_path", "anim2.gif"}}));
  testsupport::drain();
  EXPECT_TRUE(fetched->gifImage());
  QJsonObject cached = payload();
  cached.insert("gif_path", "anim2.gif");
  auto again = item(cached);
  again->mediaView();
  // There is no wait here: the GIF is available within the mediaView call, under the name taken
  // from the earlier answer.
  EXPECT_TRUE(again->gifImage());
  EXPECT_EQ(gifs.size(), 1);
}

TEST_F(PhotoItemTest, HighlightTextColourAndDirectionChanges) {
  IMMessagePhotoItem photo;
  photo.setImage(picture(QSize(200, 100), Qt::gray));
  photo.caption = QStringLiteral("caption");
  // The colours are saved before highlighting so that the end of the highlight can be checked to
  // restore them.
  const QList<QColor> normal = photo.getBubbleColorArray();
  photo.setHightLight(true);
  EXPECT_EQ(photo.bubbleGradientView().colorArray, QList<QColor>{StyleUtil::colorWithHex(QStringLiteral("fff696"))});
  // A mask colour set on the item takes precedence over the default highlight. It is picked up by
  // the next setHightLight call, even though the item is already highlighted.
  photo.maskColor = QColor(Qt::red);
  photo.setHightLight(true);
  EXPECT_EQ(photo.bubbleGradientView().colorArray, QList<QColor>{QColor(Qt::red)});
  photo.setHightLight(false);
  EXPECT_EQ(photo.bubbleGradientView().colorArray, normal);

  photo.setTextColor(Qt::blue);  // nothing built yet: not kept
  photo.mediaView();
  EXPECT_EQ(photo.builtView()->caption->textColor, StyleUtil::colorWithHex(QStringLiteral("03071A")));
  photo.setTextColor(Qt::blue);
  EXPECT_EQ(photo.builtView()->caption->textColor, QColor(Qt::blue));
  // The text colour belongs to the built view, not to the item. After a rebuild the caption is
  // back at its default, so whoever set the colour has to set it again.
  photo.clearCachedMediaViews();
  photo.mediaView();
  EXPECT_EQ(photo.builtView()->caption->textColor, StyleUtil::colorWithHex(QStringLiteral("03071A")));

  // The built view depends on the bubble's direction, so this call discards it and the next
  // mediaView builds a new one.
  photo.setAppliesMediaViewMaskAsOutgoing(false);
  EXPECT_FALSE(photo.builtView());
  EXPECT_FALSE(photo.appliesMediaViewMaskAsOutgoing);
}

TEST_F(PhotoItemTest, PayloadNamesThatAreNoBareFileNameAreNeverRead) {
  // A picture one folder above the media folder, named by a payload that climbs out of it.
  const QString inside = DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("probe.png"));
  ASSERT_FALSE(inside.isEmpty());
  // The file really exists and can be decoded. A null image below therefore means that the name
  // was refused, not that nothing was found there.
  const QString outside = QFileInfo(inside).dir().absoluteFilePath(QStringLiteral("../escape.png"));
  QFile file(outside);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(png(picture(QSize(40, 40), Qt::red)));
  // Closing flushes the bytes to disk, so the picture is complete before an item is asked to load
  // it.
  file.close();
  // One name climbs out by a relative path and the other is absolute, the two ways a name can
  // point away from the media folder.
  for (const QString& name : {QStringLiteral("../escape.png"), QStringLiteral("/etc/hostname")}) {
    auto photo = item(payload(name));
    photo->mediaView();
    testsupport::drain();
    EXPECT_TRUE(photo->image().isNull()) << name.toStdString();
  }
  // Taken as missing: fetched again instead of read.
  EXPECT_EQ(thumbs.size(), 2);
  // The picture was written outside the media folder, so the test removes it itself.
  QFile::remove(outside);
}

TEST_F(PhotoItemTest, AnnouncementPictureWithoutPayloadLoadsNothing) {
  // No mediaInfo or messageData is set, so there is nothing to load from; the load state stays
  // Idle and the picture given directly is shown as it is.
  IMMessagePhotoItem photo;
  photo.setImage(picture(QSize(120, 80), Qt::yellow));
  photo.mediaView();
  photo.mediaView();
  testsupport::drain();
  EXPECT_TRUE(thumbs.isEmpty());
  EXPECT_TRUE(gifs.isEmpty());
  EXPECT_EQ(photo.thumbLoadState(), IMMessagePhotoItem::LoadState::Idle);
  EXPECT_FALSE(photo.builtView()->picture.image.isNull());
}

}  // namespace

namespace {

TEST_F(PhotoItemTest, ItemsOfOneMessageShareItsDownload) {
  // The row of a stored message built twice (a page read again) while its picture is on its way.
  auto record = celltest::record<Chat>(2, QStringLiteral("peer.one"), json(payload()));
  // Both items need a record with an id, since that is what marks them as the same message.
  record->setID(42);
  auto first = item(payload());
  first->messageData = record;
  auto second = item(payload());
  // The copy is a separate object with the same id. Sharing by pointer would miss it and start a
  // second download.
  second->messageData = record->copy();
  first->mediaView();
  second->mediaView();
  ASSERT_EQ(thumbs.size(), 1);
  // Another message downloads on its own.
  auto other = item(payload());
  auto otherRecord = celltest::record<Chat>(2, QStringLiteral("peer.one"), json(payload()));
  // The payload is identical to the first message's and only the id differs, so the second fetch
  // shows that downloads are not shared by key or name.
  otherRecord->setID(43);
  other->messageData = otherRecord;
  other->mediaView();
  ASSERT_EQ(thumbs.size(), 2);

  const QByteArray bytes = png(picture(QSize(120, 80), Qt::darkCyan));
  thumbs[0].completion(bytes, 1, json(QJsonObject{{"thumb_path", "shared_thumb.png"}}));
  // A single answer has to reach both items, including the one whose own mediaView call recorded
  // no fetch.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !first->image().isNull() && !second->image().isNull(); }));
  EXPECT_EQ(second->image().size(), QSize(120, 80));
  // The other message's fetch is still unanswered, so a picture here would mean that the answer
  // went to the wrong message.
  EXPECT_TRUE(other->image().isNull());
}

}  // namespace
