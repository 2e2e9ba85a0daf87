#include "ui/album/AlbumAddViewController.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/api/ApiTypes.h"
#include "core/api/calls/PostCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/album/AlbumTexts.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/posts/PostFeedPictures.h"
#include "ui/posts/PostListTableView.h"

namespace {

const QString kAddIcon = QStringLiteral("icon_navigation_add");
constexpr int kCoverSide = 50;
constexpr int kCoverInset = 12;

QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

// The file whose picture stands for the album: its cover, else its first file.
posts::PostFilePtr coverFileOf(const posts::Post& album) {
  if (album.coverObject && !album.coverObject->objectID.isEmpty()) return album.coverObject;
  return album.files.isEmpty() ? nullptr : album.files.first();
}

}  // namespace

AlbumAddViewController::AlbumAddViewController(QWidget* parent) : QWidget(parent) {}

AlbumAddViewController::~AlbumAddViewController() = default;

void AlbumAddViewController::viewDidLoad() {
  if (loaded_) return;
  loaded_ = true;
  widgetcolors::fillWindow(this, Qt::white);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, kRowGap, 0, 0);
  tableView_ = new PostListTableView(this);
  tableView_->rowCount = [this] { return numberOfRows(); };
  tableView_->rowHeight = [](int) { return kRowHeight + kRowGap; };
  tableView_->paintRow = [this](QPainter* painter, const QRect& rect, int row, bool hovered) {
    paintRow(painter, rect, row, hovered);
  };
  connect(tableView_, &PostListTableView::rowClicked, this,
          [this](int row, const QPoint&) { tableViewSelectionDidChange(row); });
  connect(tableView_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadMoreWhenAtEnd(); });
  column->addWidget(tableView_);
  tableView_->reloadData();
  if (!roomId.isEmpty()) loadPage();
}

void AlbumAddViewController::loadMoreWhenAtEnd() {
  QScrollBar* bar = tableView_->verticalScrollBar();
  if (bar->value() > 0 && bar->value() >= bar->maximum()) loadPage();
}

void AlbumAddViewController::loadPage() {
  if (loading_ || atEnd_ || roomId.isEmpty()) return;
  loading_ = true;
  ++pagesAsked_;
  // The next page follows the smallest note id listed.
  qint64 cursor = 0;
  for (const posts::PostPtr& album : albumList_)
    if (album->noteID && (cursor == 0 || *album->noteID < cursor)) cursor = *album->noteID;
  const QString after = cursor > 0 ? QString::number(cursor) : QString();
  const QString room = roomId;
  QPointer<AlbumAddViewController> weak(this);
  auto finish = [weak](const QList<posts::PostPtr>& page, bool answered) {
    platform::DispatchQueue::main()->async([weak, page, answered] {
      if (!weak) return;
      weak->loading_ = false;
      ++weak->pagesAnswered_;
      // A failed page ends the list where it is, without a word.
      if (!answered || page.size() < kPageSize) weak->atEnd_ = true;
      weak->albumList_.append(page);
      if (weak->tableView_) weak->tableView_->reloadData();
    });
  };
  platform::DispatchQueue::global()->async([room, after, finish] {
    LoginManager& login = LoginManager::instance();
    const qint64 userId = login.user_id();
    const QString token = login.token();
    if (userId <= 0 || token.isEmpty()) {
      finish({}, false);
      return;
    }
    api::PostCalls::instance().getPostListWithUserID(
        QString::number(userId), token, QStringLiteral("album"), room, QStringLiteral("0"), after,
        [finish](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>&) {
          const QJsonValue notes = data.object().value(QStringLiteral("notes"));
          if (!data.isObject() || api::replyStatus(data.json) != 1 || !notes.isArray()) {
            finish({}, false);
            return;
          }
          QList<posts::PostPtr> page;
          for (const QJsonValue& note : notes.toArray())
            if (note.isObject()) page << posts::Post::initWithJSONDic(note.toObject());
          finish(page, true);
        });
  });
}

QString AlbumAddViewController::rowTitle(int row) const {
  if (row == 0) return foundation::localized(albumtexts::kCreateAlbum);
  if (row < 1 || row > albumList_.size()) return QString();
  return albumList_.at(row - 1)->getMsg();
}

QImage AlbumAddViewController::coverOf(int row) {
  if (row < 1 || row > albumList_.size()) return QImage();
  const posts::PostPtr& album = albumList_.at(row - 1);
  const posts::PostFilePtr file = coverFileOf(*album);
  if (!file || file->objectID.isEmpty()) return QImage();
  QPointer<AlbumAddViewController> weak(this);
  const QImage held =
      postfeed::FeedPictures::shared().picture(file, QSize(kCoverSide, kCoverSide), [weak](const QImage& image) {
        if (weak && !image.isNull() && weak->tableView_) weak->tableView_->viewport()->update();
      });
  if (!held.isNull()) return held;
  // A picture the album carries already shows until the fetched one arrives.
  if (!file->localImage.isNull()) return file->localImage;
  return QImage();
}

void AlbumAddViewController::tableViewSelectionDidChange(int row) {
  if (row < 0 || row >= numberOfRows()) return;
  if (!finishSelectAddAlbumWithRoomId || roomId.isEmpty()) return;
  const posts::PostPtr note = row == 0 ? nullptr : albumList_.at(row - 1);
  finishSelectAddAlbumWithRoomId(roomId, contact, roomInfo, note, presetMedias);
}

void AlbumAddViewController::paintRow(QPainter* painter, const QRect& rect, int row, bool hovered) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF card = QRectF(rect.adjusted(kSideGap, 0, -kSideGap, -kRowGap)).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath frame;
  frame.addRoundedRect(card, 8, 8);
  painter->fillPath(frame, hovered ? hex(DNMR_HEX_PROFILE_BUTTON) : QColor(Qt::white));
  painter->setPen(QPen(hex(DNMR_HEX_SELECTED_BACKGROUND), 1));
  painter->drawPath(frame);
  const QRect cover(static_cast<int>(card.left()) + kCoverInset, static_cast<int>(card.center().y()) - kCoverSide / 2,
                    kCoverSide, kCoverSide);
  QPainterPath coverClip;
  coverClip.addRoundedRect(QRectF(cover), 4, 4);
  if (row == 0) {
    painter->fillPath(coverClip, hex(DNMR_HEX_SEPARATOR));
    painter->drawImage(QRect(cover.center() - QPoint(12, 12), QSize(24, 24)),
                       StyleUtil::getImageByName(kAddIcon, hex(DNMR_HEX_SECONDARY_TEXT)));
  } else {
    painter->fillPath(coverClip, hex(DNMR_HEX_SOFT_FILL));
    const QImage picture = coverOf(row);
    if (!picture.isNull()) {
      painter->save();
      painter->setClipPath(coverClip);
      const QSize scaled = picture.size().scaled(cover.size(), Qt::KeepAspectRatioByExpanding);
      painter->drawImage(QRect(cover.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled), picture);
      painter->restore();
    }
  }
  QFont font = painter->font();
  font.setPixelSize(15);
  painter->setFont(font);
  painter->setPen(hex(DNMR_HEX_MAIN_TEXT));
  const QRect text(cover.right() + 13, static_cast<int>(card.top()),
                   static_cast<int>(card.right()) - kCoverInset - cover.right() - 13, static_cast<int>(card.height()));
  painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(font).elidedText(rowTitle(row), Qt::ElideRight, text.width()));
  painter->restore();
}
