#include "ui/posts/PostItemUploadingCellView.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantMap>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/FrameClock.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/posts/PostPaintTools.h"

namespace {
constexpr int kInsetX = 10;
constexpr int kInsetY = 5;
constexpr int kAvatarSide = 40;
constexpr int kMarkSide = 20;
constexpr int kIndicatorSide = 40;
const char* const kPostType = "post";
const char* const kCancelGif = ":/images/icon_mark_video_cancel_80.gif";
const char* const kErrorImage = "sign_video_error";

QRect cardOf(const QRect& rowRect) {
  return rowRect.adjusted(kInsetX, kInsetY, -kInsetX, -kInsetY);
}
}  // namespace

PostItemUploadingCellView::PostItemUploadingCellView() = default;

PostItemUploadingCellView::~PostItemUploadingCellView() {
  if (observer_) platform::NotificationCenter::defaultCenter().removeObserver(observer_);
}

void PostItemUploadingCellView::setupCellWithCreatingNote(const filetransfer::CreatingNotePtr& note) {
  localNoteID_ = note ? std::optional<qint64>(note->local_note_id) : std::nullopt;
  allUploadCount_ = note ? note->getAllFileCount() : 0;
  LoginManager& login = LoginManager::instance();
  creatorName_ = login.loginDisplayName().isEmpty() ? login.loginAccountName() : login.loginDisplayName();
  album_ = note && note->type != QLatin1String(kPostType);
  // Files uploaded by an earlier run already carry their ids: the count starts there.
  done_ = 0;
  setDone(note ? note->getDoneFileCount() : 0);
  loadAvatar();
}

void PostItemUploadingCellView::loadAvatar() {
  LoginManager& login = LoginManager::instance();
  const QString key = login.loginAccountName() + QLatin1Char('|') + login.loginPhotoKey();
  if (key == avatarKey_ && !avatar_.isNull()) return;
  avatarKey_ = key;
  std::weak_ptr<PostItemUploadingCellView> weak = weak_from_this();
  const QImage now = filetransfer::AvatarLoader::instance().getUserAvatarImage(
      login.loginAccountName(), login.loginPhotoKey(), QSize(kAvatarSide, kAvatarSide) * 2, creatorName_,
      [weak, key](const QImage& image) {
        platform::DispatchQueue::main()->async([weak, key, image] {
          const auto cell = weak.lock();
          if (!cell || cell->avatarKey_ != key || image.isNull()) return;
          cell->avatar_ = image;
          if (cell->repaint) cell->repaint();
        });
      });
  avatar_ = now;
}

void PostItemUploadingCellView::setupStatusWithDownload(bool download, bool error, bool upload) {
  auto& center = platform::NotificationCenter::defaultCenter();
  if (error) {
    indicator_ = Indicator::Error;
    picture_.reset();
  } else if (upload) {
    if (!observer_) {
      std::weak_ptr<PostItemUploadingCellView> weak = weak_from_this();
      // Posted off the main thread after each file; the row changes on the main queue.
      observer_ = center.addObserver(foundation::kOneCreatingNoteFileCompleteNotification, QVariant(),
                                     platform::DispatchQueue::main(), [weak](const platform::Notification& note) {
                                       if (const auto cell = weak.lock())
                                         cell->onNotificationReloadCountLabel(note.object);
                                     });
    }
    indicator_ = Indicator::Cancel;
    if (!picture_) picture_ = foundation::AnimatedPicture::fromFile(QString::fromLatin1(kCancelGif));
    progressText_ = QStringLiteral("%1 / %2").arg(done_).arg(allUploadCount_);
  } else {
    if (observer_) center.removeObserver(observer_);
    observer_ = 0;
    indicator_ = Indicator::None;
    picture_.reset();
    progressText_ = QStringLiteral("");
  }
  isDownloadStatus_ = download;
  isErrorStatus_ = error;
  isUploadStatus_ = upload;
  if (repaint) repaint();
}

void PostItemUploadingCellView::onNotificationReloadCountLabel(const QVariant& object) {
  if (object.typeId() != QMetaType::QVariantMap) return;
  const QVariantMap info = object.toMap();
  const QVariant noteId = info.value(QStringLiteral("localNoteId"));
  const QVariant finished = info.value(QStringLiteral("finishFileCount"));
  bool noteOk = false, countOk = false;
  const qint64 id = noteId.toLongLong(&noteOk);
  const qint64 count = finished.toLongLong(&countOk);
  if (!noteId.isValid() || !finished.isValid() || !noteOk || !countOk) return;
  if (!localNoteID_ || *localNoteID_ != id) return;
  setDone(count);
  if (repaint) repaint();
}

void PostItemUploadingCellView::setDone(qint64 done) {
  // The report counts this run's files only, and never more than the note has: the count shown
  // neither goes back below what is known done nor above the total.
  done_ = static_cast<int>(std::clamp<qint64>(std::max<qint64>(done, done_), 0, allUploadCount_));
  progressText_ = QStringLiteral("%1 / %2").arg(done_).arg(allUploadCount_);
}

void PostItemUploadingCellView::cancelUploadAction() {
  if (delegate) delegate->cancelUploadWithCellView(*this);
}

QRect PostItemUploadingCellView::cancelRect(const QRect& rowRect) {
  const QRect card = cardOf(rowRect);
  return QRect(card.right() - kIndicatorSide - 12 + 1, card.top() + 16, kIndicatorSide, kIndicatorSide);
}

void PostItemUploadingCellView::paint(QPainter* painter, const QRect& rowRect, bool hovered) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  const QRect card = cardOf(rowRect);
  painter->setPen(Qt::NoPen);
  painter->setBrush(palette::uploadVeil());
  painter->drawRoundedRect(QRectF(card), 12, 12);

  const QRect avatar(card.left() + 16, card.top() + 16, kAvatarSide, kAvatarSide);
  QPainterPath circle;
  circle.addEllipse(QRectF(avatar));
  if (!avatar_.isNull()) {
    painter->save();
    painter->setClipPath(circle);
    painter->drawImage(QRectF(avatar), avatar_);
    painter->restore();
  } else {
    painter->setBrush(StyleUtil::getAvatarBGColorByAccountName(creatorName_));
    painter->drawEllipse(avatar);
  }

  const QRect cancel = cancelRect(rowRect);
  const int textLeft = avatar.right() + 11;
  const int textWidth = std::max(0, cancel.left() - 10 - textLeft);
  const QFont nameFont = pixelFont(15);
  painter->setFont(nameFont);
  painter->setPen(Qt::white);
  const QRect nameRect(textLeft, avatar.top(), textWidth, 20);
  painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(nameFont).elidedText(creatorName_, Qt::ElideRight, nameRect.width()));
  int labelLeft = textLeft;
  if (album_)
    if (const QPixmap mark = StyleUtil::getPixmapByName(QStringLiteral("icon_basis_album_mark"), kMarkSide);
        !mark.isNull()) {
      painter->drawPixmap(QRect(textLeft, nameRect.bottom() + 3, kMarkSide, kMarkSide), mark);
      labelLeft += kMarkSide + 6;
    }
  const QFont countFont = pixelFont(14);
  painter->setFont(countFont);
  const QRect countRect(labelLeft, nameRect.bottom() + 3, std::max(0, cancel.left() - 10 - labelLeft), kMarkSide);
  painter->drawText(countRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(countFont).elidedText(progressText_, Qt::ElideRight, countRect.width()));

  if (indicator_ == Indicator::Cancel && picture_) {
    if (hovered) {
      painter->setBrush(QColor(255, 255, 255, 40));
      painter->drawEllipse(cancel.adjusted(-2, -2, 2, 2));
    }
    const QImage frame = picture_->frameAt(foundation::FrameClock::instance().nowMs());
    if (!frame.isNull()) painter->drawImage(QRectF(cancel), frame);
  } else if (indicator_ == Indicator::Error) {
    if (const QPixmap error = StyleUtil::getPixmapByName(QLatin1String(kErrorImage), kIndicatorSide); !error.isNull())
      painter->drawPixmap(cancel, error);
  }
  painter->restore();
}
