// Renderings of album rows in the real custom cells, both directions: 1, 2, 3, 4, 5, 7 and 9
// photos; a photo removed by an administrator, photos still sending and failed, the selection
// marks, reaction pills and the forwarded strip.
#include "MediaRowStrip.h"
#include "PhotoItemFixture.h"
#include "core/rooms/AlbumMedia.h"
#include "ui/cells/IMMessageAlbumItem.h"

using namespace phototest;
using cells::CellKind;
using celltest::json;

namespace {

class AlbumSnapshotTest : public PhotoTest {
 protected:
  std::shared_ptr<AlbumMedia> photo(int index, QSize size = QSize(400, 300)) {
    const QString name = QStringLiteral("snap_album_%1.jpg").arg(index);
    DNMRMediaFileManager::instance().storeImage(picture(size, QColor::fromHsv(index * 47 % 360, 150, 210)), name);
    auto m = std::make_shared<AlbumMedia>();
    m->albumMediaId = index;
    m->messageType = 2;
    m->setText(json(
        {{"thumb_path", name}, {"image_width", size.width()}, {"image_height", size.height()}, {"thumb_key", "k"}}));
    m->time = daysAgo(1);
    m->sendStatus = 3;
    m->global_id = 7000 + index;
    m->show = 1;
    return m;
  }
  IMMessageAlbumItem* add(mediarows::RowStrip& strip, bool outgoing, const QList<std::shared_ptr<AlbumMedia>>& medias,
                          const QString& forwardedFrom = {}) {
    const QString sender = outgoing ? celltest::kLogin : QStringLiteral("ann.lee");
    auto m = celltest::model(celltest::record<GroupChat>(9, sender), QStringLiteral("Ann Lee"));
    auto item = std::make_shared<IMMessageAlbumItem>();
    item->chat = m->tag;
    item->medias = medias;
    item->appliesMediaViewMaskAsOutgoing = outgoing;
    if (!forwardedFrom.isEmpty()) {
      RichText line;
      RichTextRun run;
      run.text = forwardedFrom;
      line.runs.append(run);
      item->forwardDisplayString = line;
    }
    m->item = item;
    strip.add(host, delegate, outgoing ? CellKind::CustomOutgoing : CellKind::CustomIncoming, m);
    // The chat view refreshes the tiles each time it hands the row to a cell.
    item->reloadMediaView({});
    return item.get();
  }
  QList<std::shared_ptr<AlbumMedia>> photos(int count, int first = 1) {
    QList<std::shared_ptr<AlbumMedia>> list;
    for (int i = 0; i < count; ++i) list.append(photo(first + i, i % 3 == 1 ? QSize(300, 500) : QSize(500, 320)));
    return list;
  }
};

TEST_F(AlbumSnapshotTest, AlbumsOfEveryCountBothDirections) {
  for (bool outgoing : {false, true}) {
    const QString dir = outgoing ? QStringLiteral("outgoing") : QStringLiteral("incoming");
    mediarows::RowStrip small;
    add(small, outgoing, {photo(1, QSize(4000, 3000))});
    add(small, outgoing, photos(2, 2));
    add(small, outgoing, photos(3, 4));
    add(small, outgoing, photos(4, 7));
    EXPECT_FALSE(small.save(QStringLiteral("Album_1_to_4_") + dir).isNull());
    mediarows::RowStrip large;
    add(large, outgoing, photos(5, 1));
    add(large, outgoing, photos(7, 1));
    add(large, outgoing, photos(9, 1));
    EXPECT_FALSE(large.save(QStringLiteral("Album_5_7_9_") + dir).isNull());
  }
}

TEST_F(AlbumSnapshotTest, RemovedSendingSelectedAndReactionsBothDirections) {
  for (bool outgoing : {false, true}) {
    mediarows::RowStrip strip;
    // A removed photo and reactions.
    auto withRemoved = photos(4, 1);
    withRemoved[1]->messageType = 400;
    withRemoved[0]->setFeedback_record(json({{"feedback_type", 1}, {"feedback_value", "3,1"}}));
    withRemoved[2]->setFeedback_record(json({{"feedback_type", 1}, {"feedback_value", "2,5,7"}}));
    withRemoved[3]->setFeedback_record(json({{"feedback_type", 1}, {"feedback_value", "1,0"}}));
    add(strip, outgoing, withRemoved, QStringLiteral("Forwarded from Maximilian Alexander von Hohenberg"));
    // Sending and failed photos, one that cannot be had any more.
    auto sending = photos(4, 5);
    for (int i : {0, 1}) {
      sending[i]->global_id.reset();
      sending[i]->sendStatus = 1;
    }
    sending[0]->time = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    sending[1]->time = daysAgo(0) - 600;
    sending[3]->setText(json({{"thumb_path", "not_here.jpg"}}));
    sending[3]->time = daysAgo(40);
    IMMessageAlbumItem* sendingItem = add(strip, outgoing, sending);
    // Numbered selection of the second and third photos.
    auto selected = photos(3, 9);
    IMMessageAlbumItem* selectedItem = add(strip, outgoing, selected, QStringLiteral("Forwarded from Ann"));
    selectedItem->selectMode = true;
    selectedItem->isCountingMode = true;
    selectedItem->reloadMediaView({selected[1], selected[2]});
    sendingItem->selectMode = true;
    sendingItem->reloadMediaView({sending[2]});
    testsupport::spinFor(0);
    EXPECT_FALSE(
        strip.save(outgoing ? QStringLiteral("Album_states_outgoing") : QStringLiteral("Album_states_incoming"))
            .isNull());
  }
}

}  // namespace
