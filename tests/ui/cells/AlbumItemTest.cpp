// The album bubble item: its size by the number of photos, tiles that always lie inside the grid,
// the covers decided when the grid is built, one load per photo kept across rebuilds, the
// reactions, sending marks and selection marks of each tile, and the clicks that reach the chat
// view with their photo.
#include "PhotoItemFixture.h"
#include "TestPictures.h"
#include "core/rooms/AlbumMedia.h"
#include "ui/cells/IMMessageAlbumItem.h"
#include "ui/cells/IMTableCellFeedbackView.h"

using namespace phototest;
using celltest::json;

namespace {

// Gives -1 for a null photo as well as for one without an id, so a wrong call shows up as a
// readable entry instead of a crash.
QString idOf(const std::shared_ptr<AlbumMedia>& m) {
  return QString::number(m && m->albumMediaId ? *m->albumMediaId : -1);
}

// The chat view stand-in: records every call with the photo's id.
class AlbumDelegate : public QObject, public IMMessageAlbumItemDelegate {
 public:
  // All kinds of call share one list, so a comparison checks their order and that nothing else was
  // reported.
  QStringList calls;
  // While false, the tooltip question is answered with nullopt, which stands for a chat view that
  // has no names to show.
  bool answersTooltip = false;
  void mediaViewLeftClickMedia(const std::shared_ptr<AlbumMedia>& m, IMMessageAlbumItem*) override {
    calls << QStringLiteral("left:") + idOf(m);
  }
  void mediaViewRightClickMedia(const std::shared_ptr<AlbumMedia>& m, IMMessageAlbumItem*, int index) override {
    calls << QStringLiteral("right:%1:%2").arg(idOf(m)).arg(index);
  }
  void mediaViewFeedbackButtonClickMedia(const std::shared_ptr<AlbumMedia>& m, IMMessageAlbumItem*) override {
    calls << QStringLiteral("react:") + idOf(m);
  }
  void mediaViewFeedbackResultClickMedia(const std::shared_ptr<AlbumMedia>& m, IMMessageAlbumItem*) override {
    calls << QStringLiteral("reactions:") + idOf(m);
  }
  std::optional<QString> mediaViewGetFeedbackTooltipMedia(const std::shared_ptr<AlbumMedia>& m,
                                                          IMMessageAlbumItem*) override {
    if (!answersTooltip) return std::nullopt;
    return QStringLiteral("Ann, Bo (") + idOf(m) + QStringLiteral(")");
  }
};

class AlbumItemTest : public PhotoTest {
 protected:
  // Builds a photo that counts as sent: it has a global_id (id 1 gets 9001) and sendStatus 3.
  // Tests that need an unsent photo reset the global_id and change the status. The default age of
  // one day keeps it well short of the expiry checked in CoversAreDecidedWhenTheGridIsBuilt.
  static std::shared_ptr<AlbumMedia> media(qint64 id, const QJsonObject& payload, double time = daysAgo(1),
                                           int type = 2) {
    auto m = std::make_shared<AlbumMedia>();
    m->albumMediaId = id;
    m->messageType = type;
    m->setText(json(payload));
    m->time = time;
    m->sendStatus = 3;
    m->global_id = 9000 + id;
    m->show = 1;
    m->sender = QStringLiteral("peer.one");
    return m;
  }
  // The key is derived from the name, so m1.jpg comes with k-m1.jpg and each photo's payload is
  // distinct.
  static QJsonObject thumb(const QString& name) { return {{"thumb_path", name}, {"thumb_key", "k-" + name}}; }
  std::shared_ptr<IMMessageAlbumItem> album(const QList<std::shared_ptr<AlbumMedia>>& medias) {
    auto item = std::make_shared<IMMessageAlbumItem>();
    item->chat = celltest::record<Chat>(9, QStringLiteral("peer.one"));
    item->medias = medias;
    item->setDelegate(&chatView, &chatView);
    return item;
  }
  // Photos with pictures in the memory cache, so nothing is fetched.
  QList<std::shared_ptr<AlbumMedia>> cachedPhotos(int count) {
    QList<std::shared_ptr<AlbumMedia>> list;
    for (int i = 0; i < count; ++i) {
      const QString name = QStringLiteral("album_%1.jpg").arg(i);
      // The picture is stored under the same name that the payload gives as thumb_path; that match
      // is what lets the tile find it in memory. Ids start at 1, so tile 0 shows photo 1.
      DNMRMediaFileManager::instance().storeImage(picture(QSize(120, 90), QColor::fromHsv(i * 40 % 360, 120, 220)),
                                                  name);
      list.append(media(i + 1, thumb(name)));
    }
    return list;
  }
  AlbumDelegate chatView;
};

TEST_F(AlbumItemTest, SizeFollowsTheNumberOfPhotosAndASinglePhotosOwnSize) {
  struct Case {
    int count;
    QSizeF size;
  };
  // Photos go two to a row, and the height is 151 per row less 1. Five photos need three rows: 3 *
  // 151 - 1 = 452, the same as six; twelve need six rows: 6 * 151 - 1 = 905.
  for (const Case& c : {Case{2, {300, 150}}, Case{3, {300, 301}}, Case{4, {300, 301}}, Case{5, {300, 452}},
                        Case{6, {300, 452}}, Case{9, {300, 754}}, Case{12, {300, 905}}}) {
    QList<std::shared_ptr<AlbumMedia>> list;
    for (int i = 0; i < c.count; ++i) list.append(media(i + 1, thumb(QStringLiteral("x.jpg"))));
    EXPECT_EQ(album(list)->mediaViewDisplaySize(), c.size) << c.count;
  }
  // A single photo is scaled to a width of 350: 4000x3000 gives 350 * 3000 / 4000 = 262.5. For
  // 3000x100 the result would be under 12, so the height is raised to 50. A width sent as a string
  // is not read as a number and falls back to 200x200, like a missing one.
  const std::pair<QJsonObject, QSizeF> singles[] = {
      {{{"image_width", 4000}, {"image_height", 3000}}, {350, 262.5}},
      {{{"image_width", 3000}, {"image_height", 100}}, {350, 50}},
      {{}, {200, 200}},
      {{{"image_width", "4000"}, {"image_height", 3000}}, {200, 200}},
      // Sizes that make no picture are taken as unknown rather than as an empty bubble.
      {{{"image_width", 0}, {"image_height", 0}}, {200, 200}},
      {{{"image_width", -40}, {"image_height", 300}}, {200, 200}},
  };
  for (const auto& [payload, size] : singles) {
    EXPECT_EQ(album({media(1, payload)})->mediaViewDisplaySize(), size) << json(payload).toStdString();
  }
  auto empty = album({});
  EXPECT_EQ(empty->mediaViewDisplaySize(), QSizeF(0, 0));
  EXPECT_EQ(empty->mediaView(), nullptr);
}

TEST_F(AlbumItemTest, TilesLieInsideTheGridWhateverTheCountAndTheRatio) {
  // Most of these are bubble sizes less a margin of 2 on each side, such as 300x150 giving
  // 296x146. The 10x10 grid is the hard one: thirteen photos need seven rows in it, and each tile
  // must still have some area.
  const QSizeF grids[] = {{296, 146}, {296, 297}, {346, 46}, {46, 246}, {296, 750}, {10, 10}};
  for (const QSizeF& grid : grids) {
    for (int count = 1; count <= 13; ++count) {
      const QList<QRectF> frames = IMMessageAlbumItem::tileFrames(count, grid);
      // Has to stop the test on a mismatch, because the loops below index the list up to count.
      ASSERT_EQ(frames.size(), count);
      const QRectF bounds(QPointF(0, 0), grid);
      for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(bounds.contains(frames[i]))
            << count << " tile " << i << " of grid " << grid.width() << "x" << grid.height();
        EXPECT_FALSE(frames[i].isEmpty());
        // QRectF counts rectangles that merely touch along an edge as not intersecting, so tiles
        // may meet but not share any area.
        for (int j = i + 1; j < count; ++j) EXPECT_FALSE(frames[i].intersects(frames[j])) << count << ":" << i << j;
      }
      // An odd count leaves the last photo alone in its row, where it takes the full width. A
      // count of one follows the same rule.
      if (count % 2 == 1) {
        EXPECT_EQ(frames.last().width(), grid.width()) << count;
      }
    }
  }
  // Three photos: two side by side, the third alone in the row under them, as wide as the grid.
  auto three = album(cachedPhotos(3));
  // The tiles come into being when the view is built, so this call has to precede the reading of
  // cacheMediaViews.
  three->mediaView();
  const auto& tiles = three->cacheMediaViews();
  ASSERT_EQ(tiles.size(), 3);
  // The bubble of 300x301 less 2 on each side. Tile frames below are relative to this grid: two
  // widths of 147.5 and a gap of 1 make 296, two heights of 148 and a gap of 1 make 297.
  EXPECT_EQ(three->cacheView()->gridFrame, QRectF(2, 2, 296, 297));
  EXPECT_EQ(tiles[0]->frame(), QRectF(0, 0, 147.5, 148));
  EXPECT_EQ(tiles[1]->frame(), QRectF(148.5, 0, 147.5, 148));
  EXPECT_EQ(tiles[2]->frame(), QRectF(0, 149, 296, 148));
  // One extreme photo fills the grid.
  auto single = album({media(1, {{"image_width", 10000}, {"image_height", 10}, {"thumb_path", "s.jpg"}})});
  single->mediaView();
  // 10000x10 would be 0.35 high at a width of 350, so the bubble is held at 350x50, and the margin
  // of 2 leaves 346x46.
  EXPECT_EQ(single->cacheMediaViews()[0]->frame(), QRectF(0, 0, 346, 46));
}

TEST_F(AlbumItemTest, CoversAreDecidedWhenTheGridIsBuilt) {
  const QString expired = foundation::localized(QStringLiteral("msg_image_mask_expire"));
  const QString removed = foundation::localized(QStringLiteral("This message has been deleted by the admin."));
  // The first photo is both of type 400 and 40 days old, which shows that the removed text wins
  // over the expired one. The next two sit on either side of the age limit: 31 days is expired, 30
  // days is not.
  auto list = QList<std::shared_ptr<AlbumMedia>>{
      media(1, thumb(QStringLiteral("gone1.jpg")), daysAgo(40), 400),
      media(2, thumb(QStringLiteral("gone2.jpg")), daysAgo(31)),
      media(3, thumb(QStringLiteral("gone3.jpg")), daysAgo(30)),
      media(4, thumb(QStringLiteral("gone4.jpg")), daysAgo(30)),
      media(5, {{"gif_key", "gk"}}, daysAgo(31)),
  };
  // Text that can't be parsed gets the expired cover although the photo is only 30 days old, so
  // its age is not what decides here.
  list[3]->setText(QStringLiteral("not json"));
  auto item = album(list);
  item->mediaView();
  const auto& tiles = item->cacheMediaViews();
  ASSERT_EQ(tiles.size(), 5);
  EXPECT_FALSE(tiles[0]->beAdminDeleteView.hidden);
  EXPECT_EQ(tiles[0]->beAdminDeleteView.adminDeleteLabel.text, removed);
  EXPECT_FALSE(tiles[1]->beAdminDeleteView.hidden);
  EXPECT_EQ(tiles[1]->beAdminDeleteView.adminDeleteLabel.text, expired);
  EXPECT_TRUE(tiles[2]->beAdminDeleteView.hidden);
  EXPECT_FALSE(tiles[3]->beAdminDeleteView.hidden);
  EXPECT_EQ(tiles[3]->beAdminDeleteView.adminDeleteLabel.text, expired);
  // A GIF that cannot be had stays empty, without a cover.
  EXPECT_TRUE(tiles[4]->beAdminDeleteView.hidden);
  // A covered photo must not be fetched. Only the third one, uncovered and with a thumbnail to ask
  // for, starts a load, and the expired GIF starts none.
  ASSERT_EQ(thumbs.size(), 1);
  EXPECT_EQ(thumbs[0].row, list[2]);
  EXPECT_TRUE(gifs.isEmpty());
  // Refreshing never takes a cover away.
  item->reloadMediaView({});
  EXPECT_FALSE(tiles[1]->beAdminDeleteView.hidden);
}

TEST_F(AlbumItemTest, OneLoadPerPhotoAndItsResultIsReusedWhenTheGridIsRebuilt) {
  auto list =
      QList<std::shared_ptr<AlbumMedia>>{media(1, thumb(QStringLiteral("m1.jpg"))),
                                         media(2, thumb(QStringLiteral("m2.jpg"))), media(3, {{"gif_key", "g3"}})};
  auto item = album(list);
  // The view may be asked for again and again; only the first call starts loads, so four calls
  // still make one request per photo.
  for (int i = 0; i < 4; ++i) item->mediaView();
  ASSERT_EQ(thumbs.size(), 2);
  ASSERT_EQ(gifs.size(), 1);
  // Drops the tiles but not the record of loads under way. Without that record the rebuild would
  // send all three requests again.
  item->clearCachedMediaViews();
  item->mediaView();
  EXPECT_EQ(thumbs.size(), 2);
  EXPECT_EQ(gifs.size(), 1);
  // A result reaches the tile of the rebuilt grid.
  thumbs[0].completion(png(picture(QSize(160, 120), Qt::darkYellow)), 1, json(thumb(QStringLiteral("m1_new.jpg"))));
  // A failure is a result too: it has to be remembered, or the later rebuild would ask for m2.jpg
  // once more.
  thumbs[1].completion(std::nullopt, 0, QStringLiteral("failed"));
  gifs[0].completion(testpictures::makeGif(30, 30, {Qt::red, Qt::blue}, 10), 1, json({{"gif_path", "g3.gif"}}));
  testsupport::drain();
  // The tiles are fetched from the item again because the rebuild replaced them. The request was
  // started for the old grid, yet its picture must land in the new one.
  EXPECT_EQ(item->cacheMediaViews()[0]->cacheImage().size(), QSize(160, 120));
  // The picture is cached under the path named in the result, m1_new.jpg, not under the m1.jpg
  // that was requested.
  EXPECT_FALSE(DNMRMediaFileManager::instance().imageFromCacheForKey(QStringLiteral("m1_new.jpg")).isNull());
  EXPECT_TRUE(item->cacheMediaViews()[2]->thumImageView.gif);
  EXPECT_TRUE(item->cacheView()->isAnimating());
  EXPECT_EQ(item->getImageByAlbumMedia(list[0]).size(), QSize(160, 120));
  // A photo that isn't in the album gives a null image.
  EXPECT_TRUE(item->getImageByAlbumMedia(media(7, {})).isNull());
  // Rebuilt again: the kept pictures show at once, the failure is not fetched again.
  item->clearCachedMediaViews();
  item->mediaView();
  EXPECT_EQ(item->cacheMediaViews()[0]->cacheImage().size(), QSize(160, 120));
  EXPECT_TRUE(item->cacheMediaViews()[2]->thumImageView.gif);
  EXPECT_EQ(thumbs.size(), 2);
  EXPECT_EQ(gifs.size(), 1);
  // A new media list loads its new photos.
  item->medias = {list[0], media(4, thumb(QStringLiteral("m4.jpg")))};
  item->resetView();
  item->mediaView();
  EXPECT_EQ(thumbs.size(), 3);
  EXPECT_EQ(item->cacheMediaViews().size(), 2);
  // Results after the item is gone are dropped.
  item.reset();
  // The completion outlives the item, so it must notice that the item is gone before using it. The
  // picture is not put in the cache either.
  thumbs[2].completion(png(picture(QSize(10, 10), Qt::red)), 1, json(thumb(QStringLiteral("m4_new.jpg"))));
  testsupport::drain();
  EXPECT_TRUE(DNMRMediaFileManager::instance().imageFromCacheForKey(QStringLiteral("m4_new.jpg")).isNull());
}

TEST_F(AlbumItemTest, StoredFilesAreReadForTilesOffTheGuiThread) {
  storeMediaFile(QStringLiteral("stored_1.png"), png(picture(QSize(90, 60), Qt::darkBlue)));
  storeMediaFile(QStringLiteral("stored_2.gif"), testpictures::makeGif(20, 20, {Qt::red, Qt::green}, 10));
  auto list = QList<std::shared_ptr<AlbumMedia>>{media(1, thumb(QStringLiteral("stored_1.png"))),
                                                 media(2, {{"gif_path", "stored_2.gif"}})};
  auto item = album(list);
  item->mediaView();
  // The files are read in the background, so the tiles are still empty when mediaView returns; the
  // test runs the event loop until both are filled.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return !item->cacheMediaViews()[0]->cacheImage().isNull() && item->cacheMediaViews()[1]->thumImageView.gif;
  }));
  // A picture read from disk also enters the memory cache under its file name. The empty request
  // lists that follow show that a stored file is never asked for over the network.
  EXPECT_FALSE(DNMRMediaFileManager::instance().imageFromCacheForKey(QStringLiteral("stored_1.png")).isNull());
  EXPECT_TRUE(thumbs.isEmpty());
  EXPECT_TRUE(gifs.isEmpty());
}

TEST_F(AlbumItemTest, EachTileShowsItsOwnReactions) {
  auto list = cachedPhotos(5);
  // In the string form the position is the reaction type and the number its count: "3,1" becomes
  // 1=3 and 2=1.
  list[0]->setFeedback_record(json({{"feedback_type", 1}, {"feedback_value", "3,1"}}));
  // Four counts are given but only the first three types show; type 4, with its 9, is left out.
  list[1]->setFeedback_record(json({{"feedback_type", 1}, {"feedback_value", "2,5,7,9"}}));
  // In the object form the key is the type. Here too type 4 is left out, so only 6=2 remains.
  list[2]->setFeedback_record(json({{"feedback_type", 1}, {"feedback_value", QJsonObject{{"6", 2}, {"4", 3}}}}));
  // The counts are well formed, but a feedback_type other than 1 shows no reactions.
  list[3]->setFeedback_record(json({{"feedback_type", 2}, {"feedback_value", "1,1"}}));
  // Without a global_id the photo can't be reacted to, so its bar is built with feedback turned
  // off.
  list[4]->global_id.reset();
  chatView.answersTooltip = true;
  auto item = album(list);
  item->mediaView();
  item->reloadMediaView({});
  auto entries = [&](int i) {
    QStringList out;
    // Each entry is flattened to Type=Count, so that a whole bar can be compared as one list,
    // order included.
    for (const QVariantMap& e : item->cacheMediaViews()[i]->jsqFeedbackView().emojiInfoList())
      out << e.value("Type").toString() + "=" + e.value("Count").toString();
    return out;
  };
  EXPECT_EQ(entries(0), (QStringList{"1=3", "2=1"}));
  EXPECT_EQ(entries(1), (QStringList{"1=2", "2=5", "3=7"}));
  EXPECT_EQ(entries(2), (QStringList{"6=2"}));
  EXPECT_TRUE(entries(3).isEmpty());
  const IMTableCellFeedbackView& first = item->cacheMediaViews()[0]->jsqFeedbackView();
  EXPECT_TRUE(first.isSmallStyle);
  EXPECT_TRUE(first.enableFeedback);
  ASSERT_TRUE(first.cacheContentView());
  EXPECT_EQ(first.cacheContentView()->toolTip, QStringLiteral("Ann, Bo (1)"));
  EXPECT_FALSE(item->cacheMediaViews()[4]->jsqFeedbackView().enableFeedback);

  // Reactions taken away since the last refresh are not drawn again.
  list[0]->setFeedback_record(QString());
  chatView.answersTooltip = false;
  item->reloadMediaView({});
  EXPECT_TRUE(entries(0).isEmpty());
  EXPECT_EQ(entries(1).size(), 3);
  ASSERT_TRUE(item->cacheMediaViews()[1]->jsqFeedbackView().cacheContentView());
  // When the chat view gives no answer the tooltip is null, which also replaces the text from the
  // previous refresh, while the bar itself stays.
  EXPECT_TRUE(item->cacheMediaViews()[1]->jsqFeedbackView().cacheContentView()->toolTip.isNull());
}

TEST_F(AlbumItemTest, SendingMarksAndNumberedSelection) {
  auto list = cachedPhotos(6);
  // Without a global_id and with sendStatus 1 these two count as not yet sent; their time alone
  // then decides between the progress mark and the redo mark.
  for (int i : {4, 5}) {
    list[i]->global_id.reset();
    list[i]->sendStatus = 1;
    list[i]->fromDevice = 1;
  }
  list[4]->time = static_cast<double>(QDateTime::currentSecsSinceEpoch());  // still sending
  // Time is in seconds, so this photo is 400 seconds old, long enough to be treated as failed,
  // while the one before it has only just started.
  list[5]->time = daysAgo(0) - 400;                                         // sending too long: failed
  auto item = album(list);
  RichText line;
  RichTextRun run;
  run.text = QStringLiteral("Forwarded from Ann");
  line.runs.append(run);
  item->forwardDisplayString = line;
  item->mediaView();
  const auto& tiles = item->cacheMediaViews();
  item->selectMode = true;
  item->isCountingMode = true;
  // The numbers follow the order of the selection passed in, not the tile positions: list[1] comes
  // first and shows 1, list[3] comes second and shows 2.
  item->reloadMediaView({list[1], list[3]});
  EXPECT_EQ(tiles[1]->selectedImageView.imageName, QStringLiteral("button_control_number_on"));
  EXPECT_EQ(tiles[1]->selectedLabel.text, QStringLiteral("1"));
  EXPECT_FALSE(tiles[1]->selectedLabel.hidden);
  EXPECT_EQ(tiles[3]->selectedLabel.text, QStringLiteral("2"));
  EXPECT_EQ(tiles[0]->selectedImageView.imageName, QStringLiteral("button_control_checkbox_off"));
  EXPECT_FALSE(tiles[0]->selectedImageView.hidden);
  EXPECT_TRUE(tiles[0]->selectedLabel.hidden);
  // Photos that are not sent can't be selected, so they show no checkbox even in select mode, only
  // their sending mark.
  EXPECT_TRUE(tiles[4]->selectedImageView.hidden);
  EXPECT_FALSE(tiles[4]->inProgressImageView.hidden);
  EXPECT_TRUE(tiles[4]->redoImageView.hidden);
  EXPECT_TRUE(tiles[5]->selectedImageView.hidden);
  EXPECT_FALSE(tiles[5]->redoImageView.hidden);
  EXPECT_TRUE(tiles[5]->inProgressImageView.hidden);
  EXPECT_TRUE(item->cacheView()->maskHidden);
  // There is no GIF in this album; what needs repainting is the progress mark of the photo still
  // being sent.
  EXPECT_TRUE(item->cacheView()->isAnimating());

  item->isCountingMode = false;
  // With counting off the same selection shows a plain check mark, and the number left by the
  // previous refresh has to be hidden.
  item->reloadMediaView({list[1]});
  EXPECT_EQ(tiles[1]->selectedImageView.imageName, QStringLiteral("button_control_checkbox_on"));
  EXPECT_TRUE(tiles[1]->selectedLabel.hidden);

  item->selectMode = false;
  // A selection is still passed in, but outside select mode it is ignored and no tile shows a
  // mark.
  item->reloadMediaView({list[1]});
  for (const auto& t : tiles) {
    EXPECT_TRUE(t->selectedImageView.hidden);
    EXPECT_TRUE(t->selectedLabel.hidden);
  }
  EXPECT_FALSE(item->cacheView()->maskHidden);
}

TEST_F(AlbumItemTest, ClicksOnTilesReachTheChatViewWithTheirPhoto) {
  auto list = cachedPhotos(4);
  list[0]->setFeedback_record(json({{"feedback_type", 1}, {"feedback_value", "2,1"}}));
  auto item = album(list);
  // The clicks go through a real cell, so the test covers the whole way from the cell through the
  // album view to the tile and on to the chat view.
  auto cell = makeCell(cells::CellKind::CustomIncoming);
  auto row = celltest::model(item->chat);
  row->item = item;
  cell->setData(row, 0, {});
  // The row height is asked for after the item is in the row, because it depends on the album's
  // size.
  cell->setFrameSize(QSizeF(600, cells::rowHeight(cells::CellKind::CustomIncoming, *row, 0, {})));
  item->reloadMediaView({});
  QImage canvas(600, 400, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&canvas);
  cell->paint(painter);
  ASSERT_TRUE(cell->customView);
  // Mouse positions are in cell coordinates. The way down adds the bubble's origin, the grid's
  // offset inside the bubble, the tile's frame inside the grid and finally the point inside the
  // tile.
  const QPointF origin = cell->customView->frame.topLeft() + item->cacheView()->gridFrame.topLeft();
  auto at = [&](int tile, QPointF inside) {
    return origin + item->cacheMediaViews()[tile]->frame().topLeft() + inside;
  };

  click(*cell, at(0, {40, 40}));
  cell->mouseEvent(rightPress(at(2, {30, 30})));
  // The tile at index 2 holds photo 3, hence right:3:2: the id first, then the index counted from
  // zero.
  EXPECT_EQ(chatView.calls, (QStringList{"left:1", "right:3:2"}));
  // A tile that takes a click must not let the cell report it as a click on the bubble as well.
  EXPECT_FALSE(delegate.calls.contains(QStringLiteral("clickCustom")));

  // The reaction pill of the first tile, and its reaction button shown on hover.
  AlbumMediaView& first = *item->cacheMediaViews()[0];
  const IMTableCellFeedbackView& bar = first.jsqFeedbackView();
  ASSERT_TRUE(bar.cacheContentView());
  // The pill's frame is relative to the reaction bar, and the bar's to the tile, so the sum is a
  // point inside the tile, as the at helper expects.
  const QPointF pill = bar.frame.topLeft() + bar.cacheContentView()->frame.center();
  chatView.calls.clear();
  click(*cell, at(0, pill));
  // The pointer resting on the pill, through the cell, shows the tile's reaction shade; off the
  // album it goes again.
  CellMouseEvent move;
  move.type = CellMouseEvent::Type::Move;
  move.pos = at(0, pill);
  cell->mouseEvent(move);
  EXPECT_TRUE(first.feedbackOverlayShown);
  CellMouseEvent away = move;
  away.pos = QPointF(2, 2);
  cell->mouseEvent(away);
  EXPECT_FALSE(first.feedbackOverlayShown);
  // The pointer has to come back first: the reaction button is shown only while the tile is
  // hovered, and the click below needs it visible.
  cell->mouseEvent(move);
  ASSERT_TRUE(first.feedbackOverlayShown);
  auto& button = const_cast<IMTableCellFeedbackView&>(bar).feedbackButton();
  ASSERT_FALSE(button.hidden);
  click(*cell, at(0, bar.frame.topLeft() + button.frame.center()));
  // The first entry comes from the click on the pill before the pointer moves, the second from the
  // button. The moves themselves report nothing.
  EXPECT_EQ(chatView.calls, (QStringList{"reactions:1", "react:1"}));

  // A tile no longer in the album, or a chat view that is gone, hears nothing.
  chatView.calls.clear();
  // Holding the shared pointer keeps the tile alive after resetView drops it, so the call below
  // passes a valid tile that just isn't in the album any more.
  auto old = item->cacheMediaViews()[1];
  item->resetView();
  item->onMediaViewLeftClick(old.get());
  EXPECT_TRUE(chatView.calls.isEmpty());
  auto orphan = album(list);
  {
    // This delegate is destroyed at the closing brace while the item lives on. The later click
    // must find that out and make no call, since the plain pointer would then be dangling.
    AlbumDelegate gone;
    orphan->setDelegate(&gone, &gone);
  }
  orphan->mediaView();
  orphan->onMediaViewLeftClick(orphan->cacheMediaViews()[0].get());
  EXPECT_TRUE(chatView.calls.isEmpty());
}

}  // namespace
