/*
 * Lets the user choose an image as a group's wallpaper or remove the present one. The upper row
 * opens a file panel whose choice arrives in wallpaperChosen, which checks the format, limits the
 * decoded size and gives the image to the model; the lower row asks the model to delete the
 * wallpaper. Errors from the model come up as alerts.
 */
#include "ui/groupsettings/pages/AnonymousGroupWallpaperViewController.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "core/anongroup/AnonymousGroupAddModel.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace {

// Returns the finished row and hands its label and button out through the reference parameters, so
// the caller can keep them as members and connect the button.
QWidget* row(QWidget* parent, QLabel*& label, QPushButton*& button, const QString& text) {
  auto* content = new QWidget(parent);
  auto* layout = new QHBoxLayout(content);
  layout->setContentsMargins(24, 12, 24, 12);
  label = new QLabel(text, content);
  QFont font = label->font();
  font.setPixelSize(16);
  label->setFont(font);
  widgetcolors::setTextColor(label, palette::mainText());
  layout->addWidget(label, 1);
  button = new CursorButton(content);
  button->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_sign_arrowright")))));
  button->setIconSize(QSize(18, 18));
  button->setStyleSheet(
      QStringLiteral("QPushButton { border: none; color: #" DNMR_HEX_STATUS_TEXT "; background: transparent; }"));
  layout->addWidget(button);
  return content;
}

}  // namespace

AnonymousGroupWallpaperViewController::AnonymousGroupWallpaperViewController(QWidget* parent)
    : AnonymousGroupSettingPage(parent) {
  widgetcolors::setBackground(this, palette::windowBackground());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 8, 0, 8);
  layout->setSpacing(0);
  layout->addWidget(row(this, topLabel, topButton, foundation::localized(QStringLiteral("msg_use_default_bg"))));
  layout->addWidget(
      row(this, bottomLabel, bottomButton, foundation::localized(QStringLiteral("Reset background setting"))));
  layout->addStretch(1);
  connect(topButton, &QPushButton::clicked, this, &AnonymousGroupWallpaperViewController::onTopButton);
  connect(bottomButton, &QPushButton::clicked, this, &AnonymousGroupWallpaperViewController::onBottomButton);
  model_->setErrorAlert([this](const QString& text) { showAlert(text); });
}

AnonymousGroupWallpaperViewController::~AnonymousGroupWallpaperViewController() {
  if (QFileDialog* panel = filePanel_) panel->deleteLater();
}

// One panel at a time: a second click brings the open one to the front. This needs filePanel_ to
// become null once the panel has deleted itself on closing, or the next click would use a dead
// pointer.
void AnonymousGroupWallpaperViewController::onTopButton() {
  if (QFileDialog* open = filePanel_) {
    open->raise();
    return;
  }
  // Not modal to the program: the choice comes back through the panel's signal.
  auto* panel =
      new QFileDialog(this, QString(), QString(), QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.tif *.tiff)"));
  panel->setFileMode(QFileDialog::ExistingFile);
  panel->setAttribute(Qt::WA_DeleteOnClose);
  filePanel_ = panel;
  connect(panel, &QFileDialog::fileSelected, this, &AnonymousGroupWallpaperViewController::wallpaperChosen);
  // Returns at once. Cancelling emits no fileSelected, so nothing further happens then.
  panel->open();
}

void AnonymousGroupWallpaperViewController::wallpaperChosen(const QString& path) {
  // The type is read from the content, never taken from the file name.
  const QByteArray format = QImageReader::imageFormat(path);
  // The panel's filter looks only at names, so the format is tested here: a text file named
  // photo.png is dropped silently, while a PNG named photo.jpg passes as png.
  static const QList<QByteArray> accepted{"jpeg", "png", "bmp", "tiff"};
  if (!accepted.contains(format)) return;
  QImageReader reader(path, format);
  // A camera photo would decode to hundreds of megabytes; the upload is at most 2560 wide anyway.
  constexpr int kLongestSide = 4096;
  // Reads the size without decoding the pixels. An 8000 x 6000 photo is set to decode at 4096 x
  // 3072; smaller images are not enlarged. A format that does not tell its size beforehand gives
  // an invalid one and is decoded in full. The scaled size has to be set before read().
  const QSize size = reader.size();
  if (size.isValid() && std::max(size.width(), size.height()) > kLongestSide)
    reader.setScaledSize(size.scaled(kLongestSide, kLongestSide, Qt::KeepAspectRatio));
  const QImage image = reader.read();
  // A damaged or unreadable file gives a null image and ends here without a message, leaving the
  // wallpaper as it was.
  if (image.isNull()) return;
  model_->updateGroupBG(image);
}

// Takes effect without a question first; a failure shows through the alert set in the constructor.
void AnonymousGroupWallpaperViewController::onBottomButton() {
  model_->deleteGroupBG();
}
