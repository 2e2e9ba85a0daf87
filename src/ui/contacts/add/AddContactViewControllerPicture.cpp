// Pictures of QR codes given to the add-contact window: dropped, pasted or chosen.
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "ui/chat/QRCodeLinks.h"
#include "ui/contacts/add/AddContactViewController.h"
#include "ui/contacts/profile/ContactProfileOpener.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"

namespace {

QString L(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// Whether a drag offers a picture, without fetching its data (a drag from another program hands
// it over only when asked).
bool offersPicture(const QMimeData* mime) {
  // No data at all counts as no picture, so the callers need no null check of their own.
  if (!mime) return false;
  // A local file is enough, whatever its type: a dragged text file passes here too, and its
  // contents are judged only once it has been dropped and read.
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) return true;
  // The format names alone decide; no data is requested, so this stays cheap enough to run again
  // on every drag move.
  for (const QString& format : mime->formats())
    if (format.startsWith(QStringLiteral("image/"))) return true;
  return mime->hasImage();
}

}  // namespace

void AddContactViewController::setupQRCodePicture() {
  // Without this Qt sends the window no drag or drop events, and the four handlers at the end
  // would stay silent.
  setAcceptDrops(true);
  qrCodePictureButton_ = new CursorButton(shadowView_);
  qrCodePictureButton_->setObjectName(QStringLiteral("qrCodePictureButton"));
  qrCodePictureButton_->setFlat(true);
  qrCodePictureButton_->setFixedSize(40, 40);
  qrCodePictureButton_->setIcon(
      QIcon(QPixmap::fromImage(addcontactui::imageAt(QStringLiteral("icon_addcontacts_qrcode"), 24))));
  qrCodePictureButton_->setIconSize(QSize(24, 24));
  qrCodePictureButton_->setToolTip(L("title_qrcode_picture"));
  // After the stretch: the code button stands apart from the three tabs, at the right.
  if (auto* bar = qobject_cast<QHBoxLayout*>(shadowView_->layout())) bar->addWidget(qrCodePictureButton_);
  connect(qrCodePictureButton_, &QPushButton::clicked, this, [this] { onQRCodePictureButton(); });

  // Under the ID field: the other way in, which nothing on screen would otherwise tell.
  if (auto* panel = qobject_cast<QVBoxLayout*>(emailContentView_->layout())) {
    auto* hint = new QLabel(L("msg_qrcode_picture_hint"), emailContentView_);
    hint->setObjectName(QStringLiteral("qrCodePictureHint"));
    hint->setWordWrap(true);
    hint->setTextFormat(Qt::PlainText);
    QFont font = hint->font();
    font.setPixelSize(12);
    hint->setFont(font);
    QPalette palette = hint->palette();
    // WindowText is the palette role a QLabel draws its text with.
    palette.setColor(QPalette::WindowText, palette::secondaryText());
    hint->setPalette(palette);
    panel->addSpacing(8);
    panel->addWidget(hint);
  }

  // The overlay is a child of the whole window and sits in no layout, so showDropOverlay and
  // resizeEvent place it by hand.
  dropOverlay_ = new QLabel(this);
  dropOverlay_->setObjectName(QStringLiteral("dropOverlay"));
  dropOverlay_->setAlignment(Qt::AlignCenter);
  dropOverlay_->setWordWrap(true);
  dropOverlay_->setTextFormat(Qt::PlainText);
  dropOverlay_->setText(L("msg_drop_qrcode_picture"));
  // Mouse input goes through the label to the widgets below, although it is raised above them.
  dropOverlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The selector names this one label, so the border and padding reach no other widget. The alpha
  // of 235 out of 255 lets the window shine through faintly.
  dropOverlay_->setStyleSheet(QStringLiteral(
      "QLabel#dropOverlay { background: rgba(250, 250, 250, 235); border: 2px dashed #" DNMR_HEX_DROP_BORDER
      "; border-radius: 12px;"
      " color: #" DNMR_HEX_MAIN_TEXT "; font-size: 16px; padding: 24px; }"));
  // A child that is not hidden explicitly would appear together with its window.
  dropOverlay_->hide();

  QPointer<AddContactViewController> weakSelf(this);
  // The chooser is a replaceable function. An empty path means that nothing was chosen, which is
  // also what getOpenFileName returns on cancel.
  choosePictureFile = [weakSelf]() -> QString {
    if (!weakSelf) return {};
    return QFileDialog::getOpenFileName(
        weakSelf, L("title_qrcode_picture"), QString(),
        QStringLiteral("%1 (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff)").arg(L("title_picture_files")));
  };

  // The host must be complete before it is moved into create below. Its callbacks hold weak
  // pointers, so a link that is answered after the window has gone does nothing.
  QRCodeLinks::Host host;
  host.showContact = [weakSelf](const ContactPtr& contact) {
    if (weakSelf) contactprofile::open(weakSelf, contact, chatlinks::kContactInfoReasonQRCode);
  };
  host.openedNothing = [weakSelf] {
    if (weakSelf) weakSelf->showAlert(L("msg_qrcode_not_usable"));
  };
  // qrCodePictureRead uses this pointer without a check, so this setup has to run before a picture
  // is read.
  qrCodeLinks_ = QRCodeLinks::create(std::move(host));
}

// ---- What a drop or paste offers ----

std::optional<QRCodeImageReader::Source> AddContactViewController::pictureOf(const QMimeData* mime) {
  if (!mime) return std::nullopt;
  // The first local file wins: of three dropped files one is read. Web links are passed over, so a
  // picture dragged out of a browser falls through to its image data.
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) return QRCodeImageReader::File{url.toLocalFile()};
  }
  // The picture's own bytes, read with the size checks, before the platform's decoded copy.
  for (const QString& format : mime->formats()) {
    if (format.startsWith(QStringLiteral("image/"))) {
      const QByteArray bytes = mime->data(format);
      // A format may be offered and still deliver nothing; the loop then tries the next image
      // format.
      if (!bytes.isEmpty()) return QRCodeImageReader::Bytes{bytes};
    }
  }
  if (mime->hasImage()) {
    // A variant that does not convert to QImage gives a null image, which is treated as no
    // picture.
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    if (!image.isNull()) return image;
  }
  return std::nullopt;
}

// ---- Reading and acting on it ----

void AddContactViewController::readQRCodePicture(const QRCodeImageReader::Source& source) {
  // Each read takes the next number. If a second picture arrives while read 1 is running, the
  // counter becomes 2, and the answer to read 1 is dropped because 1 no longer matches. The HUD
  // then stays up until read 2 answers.
  const quint64 generation = ++pictureGeneration_;
  hudShow(true);
  QPointer<AddContactViewController> weakSelf(this);
  QRCodeImageReader::readAsync(source, [weakSelf, generation](const QRCodeImageReader::Result& result) {
    if (!weakSelf || generation != weakSelf->pictureGeneration_) return;
    // The HUD goes first, so an alert or contact window opened by the result does not have to
    // share the screen with it.
    weakSelf->hudShow(false);
    weakSelf->qrCodePictureRead(result);
  });
}

void AddContactViewController::qrCodePictureRead(const QRCodeImageReader::Result& result) {
  switch (result.status) {
    case QRCodeImageReader::Status::Found:
      DLogInfo("add contact: a QR code was read from a picture");
      // The code's text, as the link of a message would be clicked.
      qrCodeLinks_->openURLAndCheckBrisvaneDetect(QUrl(result.text.trimmed()));
      return;
    case QRCodeImageReader::Status::NoCode:
      return showAlert(L("msg_qrcode_not_found"));
    case QRCodeImageReader::Status::TooLarge:
      return showAlert(L("msg_qrcode_picture_too_large"));
    case QRCodeImageReader::Status::NotAPicture:
      return showAlert(L("msg_qrcode_not_picture"));
  }
}

// True means that a picture was found and its reading has begun, not that it holds a code; a bad
// picture is reported later by an alert. False leaves the paste to the caller.
bool AddContactViewController::pasteQRCodePicture() {
  const auto source = pictureOf(QApplication::clipboard()->mimeData());
  if (!source) return false;
  readQRCodePicture(*source);
  return true;
}

void AddContactViewController::onQRCodePictureButton() {
  // An unset chooser is treated like a cancelled dialog.
  const QString path = choosePictureFile ? choosePictureFile() : QString();
  if (path.isEmpty()) return;
  readQRCodePicture(QRCodeImageReader::File{path});
}

// The clipboard is examined only for the paste shortcut. The key is consumed only if a picture was
// there; other keys, and a paste without a picture, go on to the base class.
void AddContactViewController::keyPressEvent(QKeyEvent* event) {
  // The fields paste pictures themselves; a paste anywhere else in the window comes here.
  if (event->matches(QKeySequence::Paste) && pasteQRCodePicture()) return event->accept();
  DNMRAlertBaseViewController::keyPressEvent(event);
}

// ---- Dropping ----

void AddContactViewController::showDropOverlay(bool show) {
  // Resize and drag events are handled by the same object that creates the overlay later, in
  // setupQRCodePicture, so the pointer is tested before use.
  if (!dropOverlay_) return;
  if (show) {
    // The frame keeps 12 pixels from each edge: a window of 400 by 300 gives an overlay of 376 by
    // 276 at (12, 12).
    dropOverlay_->setGeometry(rect().adjusted(12, 12, -12, -12));
    // Siblings created after the overlay would otherwise cover it.
    dropOverlay_->raise();
  }
  dropOverlay_->setVisible(show);
}

void AddContactViewController::resizeEvent(QResizeEvent* event) {
  DNMRAlertBaseViewController::resizeEvent(event);
  // A hidden overlay can be skipped, because showDropOverlay computes the geometry afresh each
  // time it is shown.
  if (dropOverlay_ && dropOverlay_->isVisible()) dropOverlay_->setGeometry(rect().adjusted(12, 12, -12, -12));
}

void AddContactViewController::dragEnterEvent(QDragEnterEvent* event) {
  if (!offersPicture(event->mimeData())) return event->ignore();
  // Qt delivers the following move and drop events only to a widget that accepted the enter event.
  event->acceptProposedAction();
  showDropOverlay(true);
}

void AddContactViewController::dragMoveEvent(QDragMoveEvent* event) {
  // The answer to the latest move decides whether a drop is allowed, so the test is the same as on
  // entering.
  if (!offersPicture(event->mimeData())) return event->ignore();
  event->acceptProposedAction();
}

void AddContactViewController::dragLeaveEvent(QDragLeaveEvent* event) {
  showDropOverlay(false);
  DNMRAlertBaseViewController::dragLeaveEvent(event);
}

void AddContactViewController::dropEvent(QDropEvent* event) {
  // A drop is not followed by a leave event, so the overlay has to be hidden here as well.
  showDropOverlay(false);
  // This is where the data is really fetched. It can still come back empty although the drag
  // offered an image format, hence the alert below.
  const auto source = pictureOf(event->mimeData());
  if (!source) {
    event->ignore();
    return showAlert(L("msg_qrcode_not_picture"));
  }
  // The drop is accepted before the picture is read, so the drag source sees success even if no
  // code is found later.
  event->acceptProposedAction();
  readQRCodePicture(*source);
}
