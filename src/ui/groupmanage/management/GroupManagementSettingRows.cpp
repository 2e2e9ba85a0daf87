/*
 * Builds three kinds of settings row and passes their clicks to the host through std::function
 * members. The rows keep no setting themselves: the host pushes in texts, times and images, and
 * reacts to the callbacks. Callbacks are looked up at click time, so they may be assigned after
 * construction, and an unset one is ignored.
 */
#include "ui/groupmanage/management/GroupManagementSettingRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/groupmanage/GroupManagementNames.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace managementrows {

namespace {

// Wrapping is on for each label made here, so long translated texts grow downwards instead of
// widening the row.
QLabel* label(QWidget* parent, int size, const char* hex, bool bold = false) {
  auto* text = new QLabel(parent);
  QFont font = text->font();
  font.setPixelSize(size);
  font.setBold(bold);
  text->setFont(font);
  text->setWordWrap(true);
  widgetcolors::setTextColor(text, StyleUtil::colorWithHex(QLatin1String(hex)));
  return text;
}

}  // namespace

ChatroomSettingTipCellView::ChatroomSettingTipCellView(const QString& tip, QWidget* parent)
    : DefaultTableCellView(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 4);
  tipLabel = label(this, 12, "6C708C", true);
  tipLabel->setText(tip);
  layout->addWidget(tipLabel);
}

ChatroomSettingKeepChatHistoryCellView::ChatroomSettingKeepChatHistoryCellView(QWidget* parent)
    : DefaultTableCellView(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(24, 8, 24, 8);
  auto* texts = new QVBoxLayout();
  titleLabel = label(this, 14, "03071A");
  descLabel = label(this, 12, "8D92A6");
  texts->addWidget(titleLabel);
  texts->addWidget(descLabel);
  layout->addLayout(texts, 1);
  timeBtn = new CursorButton(this);
  timeBtn->setMinimumWidth(120);
  timeBtn->setStyleSheet(
      QStringLiteral("QPushButton { border: 1px solid #B4B8CC; border-radius: 8px; padding: 6px 10px;"
                     " color: #03071A; background: transparent; }"));
  layout->addWidget(timeBtn, 0, Qt::AlignVCenter);
  connect(timeBtn, &QPushButton::clicked, this, [this] {
    // Passes the button itself, so that one host handler can serve several rows and read the
    // button's tag.
    if (timeButtonPressed) timeButtonPressed(timeBtn);
  });
}

void ChatroomSettingKeepChatHistoryCellView::updateTimeLabelWithInterval(double seconds) {
  // Zero means "Unlimited" only on a speaking-frequency row; on a delete-timer row it goes to the
  // converter like any other interval. The cast drops fractions before the comparison with the
  // never value, while the zero test is exact, so 0.5 is converted. isSetFreqeuency must therefore
  // be set before this call.
  const bool unlimited =
      isSetFreqeuency && (seconds == 0 || static_cast<qint64>(seconds) == groupmanage::kNeverDeleteSeconds);
  timeBtn->setText(unlimited ? foundation::localized(QStringLiteral("Unlimited"))
                             : MiscUtil::convertTimerStringByTimeInterval(seconds));
}

void ChatroomSettingKeepChatHistoryCellView::showFixedValue(const QString& text) {
  timeBtn->setText(text);
  // A disabled button emits no clicks, so timeButtonPressed no longer fires.
  // updateTimeLabelWithInterval() changes only the text and does not enable it again.
  timeBtn->setEnabled(false);
  timeBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #03071A; background: transparent; }"));
}

QString ChatroomSettingKeepChatHistoryCellView::timeText() const {
  return timeBtn->text();
}

ChatroomSettingAppearanceCellView::ChatroomSettingAppearanceCellView(QWidget* parent) : DefaultTableCellView(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(24, 8, 24, 8);
  auto* texts = new QVBoxLayout();
  titleLabel = label(this, 14, "03071A");
  wallPaperLabel = label(this, 12, "8D92A6");
  texts->addWidget(titleLabel);
  texts->addWidget(wallPaperLabel);
  layout->addLayout(texts, 1);
  preview = new QLabel(this);
  preview->setFixedSize(48, 48);
  preview->setVisible(false);
  layout->addWidget(preview);
  closeBtn = new CursorButton(this);
  closeBtn->setText(QStringLiteral("\u2715"));
  closeBtn->setFixedSize(24, 24);
  closeBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #6C708C; background: transparent; }"));
  closeBtn->setVisible(false);
  layout->addWidget(closeBtn);
  connect(closeBtn, &QPushButton::clicked, this, [this] {
    if (closeBtnPressed) closeBtnPressed();
  });
  setCursor(Qt::PointingHandCursor);
}

void ChatroomSettingAppearanceCellView::setupWallpaperImage(const QImage& image) {
  // A null image hides the preview and clears its pixmap. Otherwise the image is scaled to cover
  // the 48 by 48 square with its proportions kept: 200 by 100 becomes 96 by 48, and the label
  // shows only the part that fits. The close button is switched separately.
  preview->setVisible(!image.isNull());
  preview->setPixmap(image.isNull() ? QPixmap()
                                    : QPixmap::fromImage(image.scaled(preview->size(), Qt::KeepAspectRatioByExpanding,
                                                                      Qt::SmoothTransformation)));
}

void ChatroomSettingAppearanceCellView::setShowCloseBtn(bool show) {
  closeBtn->setVisible(show);
}

void ChatroomSettingAppearanceCellView::mouseReleaseEvent(QMouseEvent* event) {
  DefaultTableCellView::mouseReleaseEvent(event);
  // Qt sends the release to the widget that was pressed even if the pointer has left it, so the
  // position test lets the user cancel by dragging off the row. The close button handles its own
  // mouse events, so clicking it does not count as a row click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && rowPressed) rowPressed();
}

}  // namespace managementrows
