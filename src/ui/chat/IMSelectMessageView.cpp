/*
 * Lays out and fills a one-row bar about a message or photo: accent strip, optional thumbnail,
 * title over sub-text, close button. A fill looks up the picture first, then sets both texts, and
 * lays out last because the text's left edge depends on whether a picture was found. A photo not
 * yet on disk is requested, and its arrival runs the same fill again. A counter raised by each
 * fill lets a late arrival see that the bar has moved on. The picture reader and the downloader
 * are replaceable hooks shared by all bars.
 */
#include "ui/chat/IMSelectMessageView.h"

#include <QFileInfo>
#include <QImageReader>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/AlbumMedia.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/DrawnText.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/ImageView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// Close button and right text edges are measured from the bar's right side, the rest from the
// left. The text rows hang from the top: the title covers 10 to 32 and the sub-text 42 to 64,
// whatever the bar's height.
constexpr double kAccentX = 20;
constexpr double kAccentWidth = 4;
constexpr double kAccentHeight = 44;
constexpr double kCloseSize = 22;
constexpr double kCloseTop = 21;
constexpr double kCloseRight = 20;
constexpr double kLineHeight = 22;
constexpr double kTitleTop = 10;
constexpr double kSubTitleGap = 10;
// The sub-text ends this far left of the close button.
constexpr double kSubTitleRight = 200.5;
constexpr int kFontSize = 12;

const QString kAccentColor = QStringLiteral(DNMR_HEX_PROGRESS);
const QString kTextColor = QStringLiteral(DNMR_HEX_INK_STRONG);
const QString kSeparatorColor = QStringLiteral(DNMR_HEX_INK_SHADOW);
const QString kCloseImage = QStringLiteral("icon_navigation_close");

// A function-local static is built on first use, so a hook can be set during start-up without
// depending on initialisation order. Until one is set it is empty and tests false.
IMSelectMessageView::PhotoItemImage& photoItemImageSlot() {
  static IMSelectMessageView::PhotoItemImage slot;
  return slot;
}

IMSelectMessageView::PhotoDownloader& photoDownloaderSlot() {
  static IMSelectMessageView::PhotoDownloader slot;
  return slot;
}

// An installed downloader replaces the transfer hub entirely. With neither, done(false) is called
// at once, so the caller still gets its answer.
void downloadPhoto(const std::shared_ptr<MessageProtocol>& photo, std::function<void(bool)> done) {
  if (photoDownloaderSlot()) {
    photoDownloaderSlot()(photo, std::move(done));
    return;
  }
  const std::shared_ptr<filetransfer::DataTransferHandler> hub = filetransfer::DataTransferHandler::hubHandler();
  if (!hub) {
    done(false);
    return;
  }
  // Success needs both state 1 and a path. The path itself is dropped: the refill finds the file
  // again by the name in the photo's text.
  hub->downLoadPhotoByMessageModel(
      photo, {}, [done](const QString& path, qint64 state, const QString&) { done(state == 1 && !path.isEmpty()); });
}

// The picture of a stored file, read at about the thumbnail's size.
QImage thumbnailOfFile(const QString& path) {
  // The size is known before decoding, so a large picture is scaled while it is read and never
  // held at full size. Smaller ones are read as they are. An unreadable file gives a null image,
  // which the layout treats as no picture.
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  const int side = static_cast<int>(IMSelectMessageView::kThumbnailSize * 2);
  if (size.isValid() && (size.width() > side || size.height() > side))
    reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatioByExpanding));
  return reader.read();
}

int px(double points) {
  return qRound(points);
}

}  // namespace

// ---- the one-line text field ----

IMSelectMessageTextField::IMSelectMessageTextField(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Also drops a tool tip set for the previous text. The cut text needs no reset, since painting
// compares it with the new one.
void IMSelectMessageTextField::setStringValue(const QString& text) {
  text_ = text;
  setToolTip(QString());
  update();
}

void IMSelectMessageTextField::setTextColor(const QColor& color) {
  color_ = color;
  update();
}

// The cached cut is keyed by text, width and font, the three things that decide where the ellipsis
// falls. Colour is not part of it, so a colour change only repaints.
void IMSelectMessageTextField::paintEvent(QPaintEvent*) {
  if (text_.isEmpty()) return;
  QPainter painter(this);
  // Colour emoji need the fallback family list, which the widget's resolved font does not keep.
  const QFont font = DefaultStyle::withEmojiFallback(this->font());
  painter.setFont(font);
  painter.setPen(color_);
  // Cut and laid out once: the bar repaints with the input under it.
  if (cut_.text != text_ || cut_.width != width() || cut_.font != font)
    cut_ = {text_, width(), font, QFontMetrics(font).elidedText(text_, Qt::ElideRight, width())};
  DrawnText::draw(painter, rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, cut_.shown, font);
}

// ---- the bar ----

IMSelectMessageView::IMSelectMessageView(QWidget* parent) : foundation::LayerView(parent) {
  customInitialize();
}

IMSelectMessageView::~IMSelectMessageView() = default;

// Applies to every bar, including existing ones at their next fill. An empty function removes the
// hook.
void IMSelectMessageView::setPhotoItemImage(PhotoItemImage read) {
  photoItemImageSlot() = std::move(read);
}

void IMSelectMessageView::setPhotoDownloader(PhotoDownloader download) {
  photoDownloaderSlot() = std::move(download);
}

void IMSelectMessageView::customInitialize() {
  pathView = new foundation::LayerView(this);
  pathView->setLayerBackgroundColor(StyleUtil::colorWithHex(kAccentColor));
  pathView->setLayerCornerRadius(2);

  closeButton = new CursorButton(this);
  closeButton->setFlat(true);
  // Clicking the button does not take keyboard focus from the widget that has it.
  closeButton->setFocusPolicy(Qt::NoFocus);
  closeButton->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(kCloseImage))));
  closeButton->setIconSize(QSize(px(kCloseSize), px(kCloseSize)));

  const QFont font = DefaultStyle::systemFont(kFontSize);
  titleLabel = new IMSelectMessageTextField(this);
  subTitleLabel = new IMSelectMessageTextField(this);
  for (IMSelectMessageTextField* field : {titleLabel, subTitleLabel}) {
    field->setFont(font);
    field->setTextColor(StyleUtil::colorWithHex(kTextColor));
  }

  imageView = new foundation::ImageView(this);
  imageView->setImageScaling(foundation::ImageView::Scaling::ProportionallyUpOrDown);
  imageView->hide();

  separator_ = new foundation::LayerView(this);
  separator_->setLayerBackgroundColor(StyleUtil::colorWithHex(kSeparatorColor));
  // The layout dereferences all the children, so it can run only once they exist.
  updateLayout();
}

// Places everything from the current size and picture, so it must follow any change of either. At
// width 800 the close button starts at 800 - 20 - 22 = 758 and the sub-text ends at 758 - 200.5 =
// 557.5. At width 200 that end would be -42.5, hence the clamp of text widths to 0.
void IMSelectMessageView::updateLayout() {
  const double accentRight = kAccentX + kAccentWidth;
  const bool hasImage = !imageView->image().isNull();
  textLeft_ = hasImage ? accentRight + kTextGap + kThumbnailSize + kTextGap : accentRight + kTextGap;
  imageView->setVisible(hasImage);
  const double w = width();
  const double h = height();
  pathView->setGeometry(px(kAccentX), px((h - kAccentHeight) / 2), px(kAccentWidth), px(kAccentHeight));
  const double closeLeft = w - kCloseRight - kCloseSize;
  closeButton->setGeometry(px(closeLeft), px(kCloseTop), px(kCloseSize), px(kCloseSize));
  imageView->setGeometry(px(accentRight + kTextGap), px((h - kThumbnailSize) / 2), px(kThumbnailSize),
                         px(kThumbnailSize));
  const double titleRight = closeLeft - kTextGap;
  titleLabel->setGeometry(px(textLeft_), px(kTitleTop), std::max(0, px(titleRight - textLeft_)), px(kLineHeight));
  const double subRight = closeLeft - kSubTitleRight;
  subTitleLabel->setGeometry(px(textLeft_), px(kTitleTop + kLineHeight + kSubTitleGap),
                             std::max(0, px(subRight - textLeft_)), px(kLineHeight));
  separator_->setGeometry(0, 0, px(w), 1);
}

void IMSelectMessageView::resizeEvent(QResizeEvent* event) {
  foundation::LayerView::resizeEvent(event);
  updateLayout();
}

// Returns the picture available now, or a null image. For a photo missing on disk it may also
// start a download, which refills the bar later with the same texts.
QImage IMSelectMessageView::thumbnailFor(const MessageObject& object, const QString& title, const QString& subText,
                                         bool mayDownload) {
  if (const auto* row = std::get_if<std::shared_ptr<IMMessageUIModel>>(&object)) {
    const std::shared_ptr<IMMessageUIModel>& model = *row;
    if (!model) return {};
    if (model->item && photoItemImageSlot()) {
      // Any image the hook returns ends the search, even a null one; only an empty optional falls
      // through to the model's own thumbnail and then the sticker cache.
      if (std::optional<QImage> image = photoItemImageSlot()(*model->item)) return *image;
    }
    if (!model->thumbImage.isNull()) return model->thumbImage;
    // Stickers show only what the cache holds; nothing is downloaded for them.
    if (!model->stickerFileUrl.isEmpty())
      return DNMRMediaFileManager::instance().imageFromCacheForKey(model->stickerFileUrl.toString());
    return {};
  }
  const auto* album = std::get_if<std::shared_ptr<AlbumMedia>>(&object);
  if (!album || !*album) return {};
  const std::shared_ptr<AlbumMedia> photo = *album;
  const QString name = MiscUtil::receiveJson(photo->text()).object().value(QStringLiteral("image_path")).toString();
  const QString path = name.isEmpty() ? QString() : DNMRMediaFileManager::getFilePathByFileName(name);
  if (!path.isEmpty() && QFileInfo::exists(path)) return thumbnailOfFile(path);
  if (!mayDownload) return {};

  // Filled again once the photo is in, unless the bar took other content meanwhile; that second
  // filling does not download again, so a photo stored where it is not found cannot loop.
  QPointer<IMSelectMessageView> weakSelf(this);
  // fill() has already raised the counter, so this is the current fill's own number. If it is 5
  // and other content makes it 6, the late photo finds 5 and is ignored.
  const quint64 generation = fillGeneration_;
  downloadPhoto(photo, [weakSelf, title, subText, photo, generation](bool stored) {
    if (!stored) return;
    // The bar is touched only on the main queue, whichever thread reports the download. Both the
    // pointer and the counter are tested there, just before use, as the bar may be gone or
    // refilled by then.
    platform::DispatchQueue::main()->async([weakSelf, title, subText, photo, generation] {
      if (weakSelf && weakSelf->fillGeneration_ == generation) weakSelf->fill(title, subText, photo, false);
    });
  });
  return {};
}

void IMSelectMessageView::setupTitleText(const QString& title, const QString& subText,
                                         const MessageObject& messageUIModel) {
  fill(title, subText, messageUIModel, true);
}

// Replaces only the title, keeping sub-text and picture. The name is computed only if the bar is
// not hidden and its sender is among the changed accounts.
void IMSelectMessageView::senderNamesChanged(const QString& sender, const QSet<QString>& accounts,
                                             const std::function<QString()>& name) {
  if (isHidden() || !accounts.contains(sender)) return;
  const QString title = name();
  titleLabel->setStringValue(title.isNull() ? QString(QLatin1String("")) : title);
  updateLayout();
}

void IMSelectMessageView::fill(const QString& title, const QString& subText, const MessageObject& messageUIModel,
                               bool mayDownload) {
  // Must come before the thumbnail lookup, which records this number for its download.
  ++fillGeneration_;
  imageView->setImage(QImage());
  imageView->setImage(thumbnailFor(messageUIModel, title, subText, mayDownload));
  titleLabel->setStringValue(title.isNull() ? QString(QLatin1String("")) : title);
  subTitleLabel->setStringValue(subText.isNull() ? QString(QLatin1String("")) : subText);
  updateLayout();
}
