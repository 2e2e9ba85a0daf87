/*
 * Lays out a single row of file chips, paints them and reports clicks on them as signals. The
 * chips are not widgets: reloadFileView computes their rectangles, and painting and mouse handling
 * both read that list. A chip's position in it is also the file's index, which the signals carry
 * as the tag. Files that do not fit are reached through one real button at the end of the row. New
 * files or a new size rebuild the layout, while changing the file list itself is left to whoever
 * receives the signals.
 */
#include "ui/posts/BVPostFilesContentView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr double kChipRadius = 8;
constexpr int kIconSide = 40;
constexpr int kIconTop = 14;
constexpr int kTextInset = 6;
constexpr int kNameTop = 60;
constexpr int kSizeTop = 78;
constexpr int kLineHeight = 16;
constexpr int kNameFontSize = 12;
constexpr int kSizeFontSize = 11;
constexpr int kCloseInset = 4;

}  // namespace

BVPostFilesContentView::BVPostFilesContentView(QWidget* parent) : QWidget(parent) {
  moreFileButton_ = new CursorButton(this);
  moreFileButton_->setTitle(QString(QLatin1String("")));
  moreFileButton_->setFlat(true);
  moreFileButton_->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
  moreFileButton_->setIcon(QIcon(StyleUtil::getPixmapByName(kMoreFileImage, kMoreButtonSide)));
  moreFileButton_->setIconSize(QSize(kMoreButtonSide, kMoreButtonSide));
  moreFileButton_->hide();
  connect(moreFileButton_, &QPushButton::clicked, this, &BVPostFilesContentView::onMoreFileButton);
}

BVPostFilesContentView::~BVPostFilesContentView() = default;

// Both values are stored before the reload. The edit flag does not affect the layout, only whether
// the remove button is painted and clickable.
void BVPostFilesContentView::setupPostFiles(const QList<posts::PostFilePtr>& files, bool canEdit) {
  canEdit_ = canEdit;
  postFiles_ = files;
  reloadFileView();
}

// Forces a new layout even at an unchanged size, which resizeEvent would skip.
void BVPostFilesContentView::sizeChange() {
  reloadFileView();
}

// Finds the largest number of columns that leaves each chip its minimum spacing. Supposing chips
// of 100, a spacing of 8 and a width of 330, two columns leave 65 each, three leave 10 and four
// fall below zero, so the result is 3 if kMaxColumns allows it.
int BVPostFilesContentView::columnsForWidth(double width) {
  // Even a single chip needs the minimum spacing beside it; otherwise the result is 0, which
  // reloadFileView handles separately.
  if (width - kChipSide < kMinChipSpacing) return 0;
  int columns = 1;
  for (int m = 2; m <= kMaxColumns; ++m) {
    if ((width - static_cast<double>(kChipSide) * m) / m < kMinChipSpacing) break;
    columns = m;
  }
  return columns;
}

// Old rectangles and the more button are cleared first, so an empty list leaves nothing behind to
// paint or click.
void BVPostFilesContentView::reloadFileView() {
  fileItemViews_.clear();
  moreFileButton_->hide();
  update();
  if (postFiles_.isEmpty()) return;
  // Room for the more button is set aside even when it stays hidden, so the chips keep their
  // places when it appears.
  const double rowWidth = width() - kMoreButtonSide;
  const int columns = columnsForWidth(rowWidth);
  const int shown = std::min(columns, static_cast<int>(postFiles_.size()));
  if (columns > 0) {
    // Chips sit at the left of equal slots, with the spare width to their right. The slot depends
    // on the columns that fit, not on the number of files, so one file does not spread out.
    const double slot = rowWidth / columns;
    for (int j = 0; j < shown; ++j) fileItemViews_.append(QRectF(j * slot, 0, kChipSide, kChipSide));
  }
  // With three columns, five files show three chips and the button, while three files show no
  // button.
  if (postFiles_.size() > columns) {
    // Too narrow for one chip: the more button alone, at the left, still reaches the files.
    const double x = columns > 0 ? rowWidth : 0;
    moreFileButton_->setGeometry(static_cast<int>(std::lround(x)), kMoreButtonTop, kMoreButtonSide, kMoreButtonSide);
    moreFileButton_->show();
  }
}

// Used for both painting and hit testing, so the clickable area matches the drawn circle.
QRectF BVPostFilesContentView::closeButtonRect(const QRectF& chip) {
  return QRectF(chip.right() - kCloseButtonSide - kCloseInset, chip.top() + kCloseInset, kCloseButtonSide,
                kCloseButtonSide);
}

// The tag indexes postFiles_, and one out of range is ignored.
void BVPostFilesContentView::onFileFullButton(int tag) {
  if (tag < 0 || tag >= postFiles_.size()) return;
  Q_EMIT postFileContentView_didTapFile(this, postFiles_.at(tag), tag);
}

void BVPostFilesContentView::onFileCloseButton(int tag) {
  if (tag < 0 || tag >= postFiles_.size()) return;
  Q_EMIT postFileContentView_didTapDeleteFile(this, postFiles_.at(tag), tag);
}

void BVPostFilesContentView::onMoreFileButton() {
  Q_EMIT postFileContentView_didTapMore(this);
}

QSize BVPostFilesContentView::sizeHint() const {
  return QSize(kChipSide + kMoreButtonSide, kChipSide);
}

void BVPostFilesContentView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSizeF now = size();
  // A resize event with the size already laid out needs no rebuild.
  if (now == tempSize_) return;
  tempSize_ = now;
  reloadFileView();
}

void BVPostFilesContentView::mouseReleaseEvent(QMouseEvent* event) {
  // Acts when the left button is released, judging by the release point alone.
  if (event->button() != Qt::LeftButton) return;
  const QPointF at = event->position();
  for (int j = 0; j < fileItemViews_.size(); ++j) {
    if (!fileItemViews_.at(j).contains(at)) continue;
    // The remove area lies inside the chip, so it is tested first. Without editing, a click there
    // opens the file like the rest of the chip.
    if (canEdit_ && closeButtonRect(fileItemViews_.at(j)).contains(at))
      onFileCloseButton(j);
    else
      onFileFullButton(j);
    return;
  }
}

void BVPostFilesContentView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Only files that have a rectangle are painted, and a null entry leaves its slot blank.
  for (int j = 0; j < fileItemViews_.size() && j < postFiles_.size(); ++j) {
    if (postFiles_.at(j)) paintChip(painter, fileItemViews_.at(j), *postFiles_.at(j));
  }
}

void BVPostFilesContentView::paintChip(QPainter& painter, const QRectF& frame, const posts::PostFile& file) const {
  QPainterPath card;
  card.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kChipRadius, kChipRadius);
  painter.fillPath(card, palette::chipBackground());
  painter.setPen(QPen(palette::separator(), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(card);

  const QImage icon = StyleUtil::getFileIcon2FromFileName(file.fileName);
  // Centred across the chip, but at a fixed distance from its top, so the text lines below keep
  // their places.
  const QRectF iconRect(frame.left() + (kChipSide - kIconSide) / 2.0, frame.top() + kIconTop, kIconSide, kIconSide);
  if (!icon.isNull()) painter.drawImage(iconRect, icon);

  // The inset applies on both sides, taking 12 pixels off the chip's width for the name and the
  // size.
  const double textWidth = kChipSide - 2 * kTextInset;
  QFont nameFont = font();
  nameFont.setPixelSize(kNameFontSize);
  painter.setFont(nameFont);
  painter.setPen(palette::mainText());
  const QString name = QFontMetrics(nameFont).elidedText(file.fileName, Qt::ElideMiddle, static_cast<int>(textWidth));
  painter.drawText(QRectF(frame.left() + kTextInset, frame.top() + kNameTop, textWidth, kLineHeight),
                   Qt::AlignCenter | Qt::TextSingleLine, name);

  QFont sizeFont = font();
  sizeFont.setPixelSize(kSizeFontSize);
  painter.setFont(sizeFont);
  painter.setPen(palette::secondaryText());
  // A file without a known size is shown as having 0 bytes.
  painter.drawText(QRectF(frame.left() + kTextInset, frame.top() + kSizeTop, textWidth, kLineHeight),
                   Qt::AlignCenter | Qt::TextSingleLine, StyleUtil::getfileSizeString(file.size.value_or(0)));

  // The remove button comes last, so it lies over the card and its content.
  if (!canEdit_) return;
  const QRectF close = closeButtonRect(frame);
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette::black(0.5));
  painter.drawEllipse(close);
  painter.setPen(QPen(palette::white(), 1.5, Qt::SolidLine, Qt::RoundCap));
  const QRectF cross = close.adjusted(6, 6, -6, -6);
  painter.drawLine(cross.topLeft(), cross.bottomRight());
  painter.drawLine(cross.topRight(), cross.bottomLeft());
}
