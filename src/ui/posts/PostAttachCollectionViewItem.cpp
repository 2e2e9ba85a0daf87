/*
 * Turns one attachment into tile state and paints the tile from that state alone. Setting the data
 * chooses between picture and file, and a picture then goes to a background queue for decoding or
 * cropping and comes back on the main queue. Two values decide whether a returning picture is
 * still wanted: the reuse key, which names the picture, and the request number, which rises with
 * each decode or crop. A change of size or of the cover mark crops again from the kept source
 * image. Mouse events end in delegate calls.
 */
#include "ui/posts/PostAttachCollectionViewItem.h"

#include <QBuffer>
#include <QImageReader>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <atomic>

#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/HookSlot.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/posts/PostPaintTools.h"

namespace postattach {
Hooks& hooks() {
  return uihooks::slot<Hooks>();
}
}  // namespace postattach

namespace {
constexpr int kPadding = 8;
constexpr int kIconSide = 36;
constexpr int kCloseSide = 20;
constexpr int kNameLineHeight = 18;
constexpr int kSizeLineHeight = 15;
const QColor kNameColour(0x03, 0x07, 0x1A);
const QColor kSizeColour(0x5C, 0x60, 0x73);

// Decodes no more than the crop needs, then centre-crops to the pixel size.
QImage decodeAndCrop(const QByteArray& bytes, const QSize& pixels, QImage* decoded) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  // The size is asked for before the pixels are read, so the reader can be told to decode at a
  // smaller scale.
  const QSize full = reader.size();
  // Expanding keeps both sides at least as large as the crop: a 4000x3000 picture for 200x200
  // pixels is decoded at 266x200, and the crop then cuts the width.
  if (full.isValid() && pixels.isValid() && (full.width() > pixels.width() || full.height() > pixels.height()))
    reader.setScaledSize(full.scaled(pixels, Qt::KeepAspectRatioByExpanding));
  const QImage image = reader.read();
  *decoded = image;
  // A failed decode stays a null image, which showPicture takes as the sign to show an icon.
  return image.isNull() ? image : StyleUtil::cropItemImage(image, QSizeF(pixels));
}

// The name on at most two lines, broken at any character; the last line elided in the middle so
// the extension stays readable.
QStringList nameLines(const QString& name, const QFont& font, int width, int maxLines) {
  QStringList lines;
  if (name.isEmpty() || width < 1) return lines;
  const QFontMetrics metrics(font);
  QTextLayout layout(name, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  int start = 0;
  // Fills every line but the last. With two lines and room for 10 characters, a 25-character name
  // puts 10 on the first and leaves 15 for the elided line; a name of 8 breaks out at once and
  // becomes the only line.
  while (lines.size() < maxLines - 1) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width has to be set before the length is read, since it decides how many characters the
    // line takes.
    line.setLineWidth(width);
    const int length = line.textLength();
    if (start + length >= name.size()) break;
    lines << name.mid(start, length);
    start += length;
  }
  layout.endLayout();
  lines << metrics.elidedText(name.mid(start), Qt::ElideMiddle, width);
  return lines;
}

// Shared by all tiles, so each local picture gets a key of its own, and a crop still running for
// an earlier one no longer matches.
std::atomic<quint64> localPictureStamps{0};
}  // namespace

PostAttachCollectionViewItem::PostAttachCollectionViewItem(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
  setAcceptDrops(false);
  smallCloseButton_ = new CursorButton(this);
  smallCloseButton_->setFlat(true);
  smallCloseButton_->setFocusPolicy(Qt::NoFocus);
  smallCloseButton_->setIcon(QIcon(StyleUtil::getPixmapByName(QStringLiteral("button_control_close"), kCloseSide)));
  smallCloseButton_->setIconSize(QSize(kCloseSide, kCloseSide));
  smallCloseButton_->setFixedSize(kCloseSide + 4, kCloseSide + 4);
  smallCloseButton_->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
  // The delegate is looked up at the click, so it may be set or changed after construction.
  connect(smallCloseButton_, &QAbstractButton::clicked, this, [this] {
    if (delegate_) delegate_->onPostAttachItemRemove(*this);
  });
  showCloseBtn(false);
  setEnabelClick(false);
  setIsCurrentCover(false);
}

PostAttachCollectionViewItem::~PostAttachCollectionViewItem() = default;

// May be called again on a tile in use: the old content is cleared first, then a card record is
// preferred over the attachment's own fields. Each branch sets the type, because resetUI leaves it
// alone.
void PostAttachCollectionViewItem::setData(const posts::PostCreateAttachItem& data) {
  resetUI();
  const auto& cardInfo = postattach::hooks().cardFileInfo;
  const std::optional<postattach::CardFileInfo> card =
      data.cardFileData && cardInfo ? cardInfo(data.cardFileData) : std::nullopt;
  if (card) {
    fileName_ = card->fileName;
    // A card without a size is shown as size 0, while a plain attachment without one gets an empty
    // size text.
    fileSize_ = MiscUtil::fileLenghtToSizeString(static_cast<double>(card->size.value_or(0)));
    if (card->isImageFile) {
      setType(Picture);
      auto servicer = std::dynamic_pointer_cast<filetransfer::DNMRIMDownloadFileServicer>(
          DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(
              LoginManager::instance().loginAccountName()));
      if (!servicer) {
        // Nobody signed in: no picture can come, its icon shows.
        showPicture(QImage(), imageReuseKey_, cropRequest_);
        return;
      }
      const QString key = servicer->cardFile_createCacheKey(card->objectID, card->creatorId);
      imageReuseKey_ = key;
      QPointer<PostAttachCollectionViewItem> self(this);
      servicer->cardFile_getFileData(card->objectID, card->creatorId,
                                     [self, key](const std::optional<QByteArray>& bytes) {
                                       // The answer may come at once on this thread or later on
                                       // the main queue; either way the tile decodes off it.
                                       platform::DispatchQueue::main()->async([self, key, bytes] {
                                         // The tile may be gone, or waiting for another picture,
                                         // by the time the bytes arrive; checking here saves a
                                         // needless decode.
                                         if (!self || self->imageReuseKey_ != key) return;
                                         if (bytes && !bytes->isEmpty())
                                           self->decodeOffThread(*bytes, key);
                                         else
                                           self->showPicture(QImage(), key, self->cropRequest_);
                                       });
                                     });
    } else {
      setType(File);
      setFileIconFromName(fileName_);
    }
    update();
    return;
  }
  fileName_ = data.fileName;
  fileSize_ = data.size ? MiscUtil::fileLenghtToSizeString(static_cast<double>(*data.size)) : QString();
  if (!data.image.isNull()) {
    setType(Picture);
    const QString key = QStringLiteral("LOCAL_%1").arg(++localPictureStamps);
    imageReuseKey_ = key;
    // Kept at full size so that a later resize or cover change crops from the original picture,
    // not from an earlier crop.
    source_ = data.image;
    cropOffThread(data.image, key);
  } else {
    // The type also makes showPicture drop a picture still on its way for the tile's earlier
    // content, as the old key is not cleared.
    setType(File);
    // Without a name the icon stays null and the tile is painted without one.
    if (!fileName_.isEmpty()) setFileIconFromName(fileName_);
  }
  update();
}

void PostAttachCollectionViewItem::setFileIconFromName(const QString& name) {
  fileIcon_ = StyleUtil::getFileIcon2FromFileName(name);
}

QSize PostAttachCollectionViewItem::cropPixels() const {
  // Before the host lays the tile out, the size hosts use.
  const QSize shown = thumbnailRect().size().isEmpty() ? QSize(kTileSide, kTileSide) : thumbnailRect().size();
  // Layout sizes become device pixels: a 100 tile at ratio 2 needs 200x200, and as the cover, with
  // 2 taken off each side, 192x192.
  return (QSizeF(shown) * devicePixelRatioF()).toSize();
}

// The size and the request number are taken on the GUI thread before the work is queued. The
// worker only passes the weak pointer on; it is tested and used back on the main queue.
void PostAttachCollectionViewItem::cropOffThread(const QImage& image, const QString& key) {
  const QSize pixels = cropPixels();
  const quint64 request = ++cropRequest_;
  QPointer<PostAttachCollectionViewItem> self(this);
  platform::DispatchQueue::global()->async([self, image, key, pixels, request] {
    const QImage cropped = StyleUtil::cropItemImage(image, QSizeF(pixels));
    platform::DispatchQueue::main()->async([self, key, cropped, request] {
      if (self) self->showPicture(cropped, key, request);
    });
  });
}

void PostAttachCollectionViewItem::decodeOffThread(const QByteArray& bytes, const QString& key) {
  const QSize pixels = cropPixels();
  // Decodes and crops draw from the same counter, so whichever was asked last replaces the other.
  const quint64 request = ++cropRequest_;
  QPointer<PostAttachCollectionViewItem> self(this);
  platform::DispatchQueue::global()->async([self, bytes, key, pixels, request] {
    QImage decoded;
    const QImage cropped = decodeAndCrop(bytes, pixels, &decoded);
    platform::DispatchQueue::main()->async([self, key, cropped, decoded, request] {
      if (!self) return;
      // Stored under the key check alone, so the picture is there for later crops even if this
      // request has been overtaken. It is the image as decoded, possibly already scaled down.
      if (key == self->imageReuseKey_) self->source_ = decoded;
      self->showPicture(cropped, key, request);
    });
  });
}

// All picture results end here, failures included as a null image. If requests 4 and 5 run side by
// side, 4 is dropped even when it finishes last, because cropRequest_ is already 5.
void PostAttachCollectionViewItem::showPicture(const QImage& image, const QString& key, quint64 request) {
  ++picturesAnswered_;
  // Only the picture the tile still waits for, at the size last asked.
  if (key != imageReuseKey_ || type_ != Picture || request != cropRequest_) return;
  if (image.isNull()) {
    // A picture that cannot be had shows its type's icon rather than an empty tile.
    fileIcon_ = StyleUtil::getFileIcon2FromFileName(fileName_.isEmpty() ? QStringLiteral("picture.jpg") : fileName_);
    update();
    return;
  }
  fileIcon_ = QImage();
  thumbnail_ = image;
  // Marks the pixels as device pixels, so 200 of them at ratio 2 stand for 100 units of layout.
  thumbnail_.setDevicePixelRatio(devicePixelRatioF());
  update();
}

// Any value other than picture or file becomes Empty. A picture starts with its film on, and the
// film then follows the pointer only if removal is enabled.
void PostAttachCollectionViewItem::setType(int type) {
  type_ = (type == Picture || type == File) ? type : Empty;
  filmShown_ = type_ == Picture;
  update();
}

void PostAttachCollectionViewItem::setEnabelClick(bool on) {
  enabelClick_ = on;
  setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PostAttachCollectionViewItem::setEnabelRemove(bool on) {
  enabelRemove_ = on;
}

void PostAttachCollectionViewItem::setShowSmallRemove(bool on) {
  showSmallRemove_ = on;
  showCloseBtn(on);
}

void PostAttachCollectionViewItem::setHideName(bool on) {
  hideName_ = on;
  update();
}

void PostAttachCollectionViewItem::setIsCurrentCover(bool on) {
  const bool sizeChanged = on != isCurrentCover_;
  // Has to be set before the crop below, whose size comes from thumbnailRect and so depends on
  // this flag.
  isCurrentCover_ = on;
  // The thumbnail shrinks inside the frame: a local picture is cropped again to fit.
  if (sizeChanged && type_ == Picture && !source_.isNull()) cropOffThread(source_, imageReuseKey_);
  update();
}

void PostAttachCollectionViewItem::showCloseBtn(bool show) {
  smallCloseButton_->setVisible(show);
}

// Leaves the type and the reuse key as they were, so a caller that fills the tile again must set
// the type itself.
void PostAttachCollectionViewItem::resetUI() {
  thumbnail_ = QImage();
  fileIcon_ = QImage();
  source_ = QImage();
  fileName_ = QStringLiteral("");
  fileSize_ = QStringLiteral("");
  update();
}

void PostAttachCollectionViewItem::prepareForReuse() {
  // Emptying the type first keeps the cover change below from starting a crop for a tile that
  // shows nothing. The old images stay in memory until the next setData clears them.
  setType(Empty);
  setShowSmallRemove(false);
  setIsCurrentCover(false);
}

bool PostAttachCollectionViewItem::isNameShown() const {
  return type_ != Empty && !hideName_;
}

// The cover's inset leaves room for the gradient frame: a 100x100 tile gives a 96x96 rectangle
// starting at 2,2.
QRect PostAttachCollectionViewItem::thumbnailRect() const {
  const int inset = isCurrentCover_ ? kCoverInset : 0;
  return rect().adjusted(inset, inset, -inset, -inset);
}

void PostAttachCollectionViewItem::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Keeps the button 2 from the top and right edges: at width 100 the 24 wide button sits at x 74.
  smallCloseButton_->move(width() - smallCloseButton_->width() - 2, 2);
  // Each step of a resize asks for a new crop and so outdates the one before. Until a card's
  // picture is decoded there is no source, and nothing is cropped.
  if (type_ == Picture && !source_.isNull()) cropOffThread(source_, imageReuseKey_);
}

void PostAttachCollectionViewItem::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // With removal off, the hover leaves the film as setType put it, so a picture keeps it all the
  // time.
  if (enabelRemove_) {
    filmShown_ = true;
    update();
  }
}

void PostAttachCollectionViewItem::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (enabelRemove_) {
    filmShown_ = false;
    update();
  }
}

void PostAttachCollectionViewItem::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // Reported and kept: the host shows its own menu.
    event->accept();
    if (delegate_) delegate_->onPostAttachItemRightClick(*this);
    return;
  }
  // Pressing another button, such as the middle one, cancels a left press already begun.
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void PostAttachCollectionViewItem::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs both press and release of the left button on the tile; dragging off before
  // letting go cancels it.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  // The delegate call comes last, after the press state is cleared and the event accepted, so no
  // tile state is used once the host has reacted.
  if (click && enabelClick_ && delegate_) delegate_->onPostAttachItemClick(*this);
}

void PostAttachCollectionViewItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The gradient fills the whole tile, and the content painted over it in the smaller rectangle
  // leaves only the edge visible as a frame.
  if (isCurrentCover_) {
    const QList<QColor> colours = StyleUtil::getGradientColorArray();
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    // Colours are spread evenly from 0 to 1: three of them land at 0, 0.5 and 1. A single colour
    // goes to 0, which avoids a division by zero.
    for (int i = 0; i < colours.size(); ++i)
      gradient.setColorAt(colours.size() > 1 ? double(i) / (colours.size() - 1) : 0, colours.at(i));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  }
  const QRect thumb = thumbnailRect();
  const int textWidth = thumb.width() - 2 * kPadding;
  if (type_ == Picture) {
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(thumb), kCornerRadius, kCornerRadius);
    // The rounded clip holds for the background, picture and film; restoring drops it before the
    // caption is drawn.
    painter.save();
    painter.setClipPath(rounded);
    painter.fillRect(thumb, palette::selectedBackground());
    if (!thumbnail_.isNull())
      painter.drawImage(QRectF(thumb), thumbnail_);
    else if (!fileIcon_.isNull())
      painter.drawImage(
          QRectF(thumb.center().x() - kIconSide / 2.0, thumb.center().y() - kIconSide / 2.0 - 8, kIconSide, kIconSide),
          fileIcon_);
    // Drawn over the picture but under the caption, as a black of 51/255 or 20 percent, so the
    // white text stands out.
    if (filmShown_) painter.fillRect(thumb, QColor(0, 0, 0, 51));
    painter.restore();
    if (isNameShown()) {
      const QFont nameFont = pixelFont(15);
      painter.setFont(nameFont);
      painter.setPen(Qt::white);
      // The bottom of a QRect is its last row, hence the + 1: in a 100 high tile 99 - 8 - 15 + 1 =
      // 77, so the size takes rows 77 to 91 and leaves 8 below. The name sits right above, from
      // 59.
      const QRect sizeRect(thumb.left() + kPadding, thumb.bottom() - kPadding - kSizeLineHeight + 1, textWidth,
                           kSizeLineHeight);
      const QRect nameRect(sizeRect.left(), sizeRect.top() - kNameLineHeight, textWidth, kNameLineHeight);
      painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(nameFont).elidedText(fileName_, Qt::ElideMiddle, textWidth));
      painter.setFont(pixelFont(12));
      painter.drawText(sizeRect, Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(painter.font()).elidedText(fileSize_, Qt::ElideMiddle, textWidth));
    }
  } else if (type_ == File) {
    painter.setPen(QPen(palette::selectedBackground(), 1));
    painter.setBrush(palette::windowBackground());
    // The half-pixel shift centres the 1 wide outline on whole pixels, which keeps it sharp under
    // antialiasing.
    painter.drawRoundedRect(QRectF(thumb).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    if (!fileIcon_.isNull())
      painter.drawImage(QRectF(thumb.left() + kPadding, thumb.top() + kPadding, kIconSide, kIconSide), fileIcon_);
    if (isNameShown()) {
      const QFont nameFont = pixelFont(15);
      painter.setFont(nameFont);
      painter.setPen(kNameColour);
      // In a tile of 100 the name starts at 0 + 8 + 36 + 2 = 46, just below the icon, and y moves
      // down 18 for each line drawn.
      int y = thumb.top() + kPadding + kIconSide + 2;
      for (const QString& line : nameLines(fileName_, nameFont, textWidth, 2)) {
        painter.drawText(QRect(thumb.left() + kPadding, y, textWidth, kNameLineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += kNameLineHeight;
      }
      painter.setFont(pixelFont(12));
      painter.setPen(kSizeColour);
      // The size follows the name but never goes below the bottom padding. After one line y is 64
      // and is used as it is; after two it is 82 and is held at 77.
      const QRect sizeRect(thumb.left() + kPadding, std::min(y, thumb.bottom() - kPadding - kSizeLineHeight + 1),
                           textWidth, kSizeLineHeight);
      painter.drawText(sizeRect, Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(painter.font()).elidedText(fileSize_, Qt::ElideMiddle, textWidth));
    }
  }
}
