#pragma once
// The my-kanbans page of alice against the emulator: the kanban list model's fixture (alice
// signed in, bob and carol, kanbans seeded on the emulator), the application's real pictures and
// age texts, a page on the model, and cover downloads answered by the test.
#include <QBuffer>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QMenu>
#include <QTest>

#include "../../core/kanban/BoardMeModelFixture.h"
#include "PostedNotifications.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardMeCollectionItem.h"
#include "ui/kanban/BoardMeGridView.h"
#include "ui/kanban/BoardMeView.h"
#include "ui/kanban/BoardMeViewController.h"
#include "ui/kanban/CardCell.h"

namespace boardmepage {

class BoardMePageTest : public boardmetest::BoardMeModelTest {
 protected:
  struct CoverAsk {
    QString key;
    std::optional<qint64> creatorId;
    std::function<void(const std::optional<QByteArray>&)> done;
  };

  void SetUp() override {
    BoardMeModelTest::SetUp();
    if (HasFatalFailure()) return;
    BoardMeCellItem::setDisplayServices({[](const QString& name) { return StyleUtil::getImageByName(name); },
                                         [](double seconds) { return StyleUtil::getPostTimeStringByDate(seconds); }});
    previousFetch_ = CardCell::coverBytesFetch();
    CardCell::coverBytesFetch() = [this](const QString& key, std::optional<qint64> creatorId,
                                         std::function<void(const std::optional<QByteArray>&)> done) {
      coverAsks.append({key, creatorId, std::move(done)});
    };
    page = std::make_unique<BoardMeViewController>([this] { return model; });
    page->resize(502, 700);
  }
  void TearDown() override {
    page.reset();
    coverAsks.clear();
    CardCell::coverBytesFetch() = previousFetch_;
    BundleEx::setLanguage(QStringLiteral("en"));
    BoardMeModelTest::TearDown();
  }

  BoardMeView* view() const { return page->myView(); }
  BoardMeGridView* grid() const { return view()->collectionView(); }
  QStringList tileTitles() const {
    QStringList out;
    for (const BoardMeCellItemPtr& item : view()->dataSource()) out << item->topString;
    return out;
  }
  int tileOf(const QString& title) const { return int(tileTitles().indexOf(title)); }
  // Shows the page and waits until the published list holds `count` tiles.
  bool showPage(int count) {
    page->show();
    if (!QTest::qWaitForWindowExposed(page.get())) return false;
    return waitTiles(count);
  }
  bool waitTiles(int count) {
    return testsupport::spinUntil([&] { return view()->dataSource().size() == count && !model->gettingData(); }, 20000);
  }
  // A point of the tile away from its star.
  QPoint bodyOf(int index) const {
    const QRect tile = grid()->tileRect(index);
    return {tile.left() + 40, tile.bottom() - 30};
  }
  QPoint starOf(int index) const {
    return BoardMeCollectionItem::favoriteRect(QRectF(grid()->tileRect(index))).center().toPoint();
  }
  void click(const QPoint& point) {
    QTest::mouseMove(grid()->viewport(), point);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, point);
  }
  // The favourite kanban ids of alice on the service.
  QList<qint64> favouritesOnService() {
    const QJsonObject state = emulator->control(QStringLiteral("board.state")).toObject();
    QList<qint64> ids;
    const QJsonArray list =
        state.value(QStringLiteral("favorites")).toObject().value(QString::number(aliceId)).toArray();
    for (const QJsonValue& id : list) ids << id.toInteger();
    return ids;
  }
  BoardMeCellItemPtr tileItem(const QString& title) const {
    const int index = tileOf(title);
    return index < 0 ? nullptr : view()->dataSource().at(index);
  }

  std::unique_ptr<BoardMeViewController> page;
  QList<CoverAsk> coverAsks;

 private:
  CardCell::CoverBytesFetch previousFetch_;
};

// A picture's bytes, as the download servicer answers them.
inline QByteArray pictureBytes(const QColor& from, const QColor& to, QSize size = {640, 400}) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    const double t = double(y) / size.height();
    const QColor c = QColor::fromRgbF(from.redF() * (1 - t) + to.redF() * t, from.greenF() * (1 - t) + to.greenF() * t,
                                      from.blueF() * (1 - t) + to.blueF() * t);
    for (int x = 0; x < size.width(); ++x) image.setPixelColor(x, y, c);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace boardmepage
