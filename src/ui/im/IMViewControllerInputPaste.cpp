// Pasting into the chat input: text is pasted as text; a copied file or picture is not pasted but
// offered for sending, and sent only once the user confirms what the confirmation shows (the
// picture, or the file's name and size).
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/TextKeys.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewFiles.h"
#include "ui/im/OneToOneSource.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// These bounds limit the picture's preview; the width also limits the file row's name.
constexpr int kPreviewMaxWidth = 320;
constexpr int kPreviewMaxHeight = 240;
constexpr int kFileIconSize = 48;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 32;
// BVStyleButton looks.
constexpr qint64 kBorderedStyle = 1;
constexpr qint64 kGradientStyle = 2;

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int fontSize, bool bold,
                  const char* colour) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  // A file name is shown through this label too. Plain text keeps a name such as "<b>a</b>.txt"
  // literal, where QLabel's default would guess at markup.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setFont(DefaultStyle::systemFont(fontSize, bold));
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, StyleUtil::colorWithHex(QString::fromLatin1(colour)));
  label->setPalette(palette);
  return label;
}

BVStyleButton* makeButton(QWidget* parent, const QString& name, qint64 style, const QString& title) {
  auto* button = new BVStyleButton(parent);
  // The name is more than a label for tests: showPasteConfirm finds the two buttons by it.
  button->setObjectName(name);
  button->initialize();
  button->setFixedSize(kButtonWidth, kButtonHeight);
  button->setupStyle(style, title);
  return button;
}

// The confirmation's content: a question, what will be sent, Cancel and Send.
QWidget* makePreview(const QString& question, QWidget* shown) {
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("pastePreview"));
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(24, 12, 24, 17);
  layout->setSpacing(12);
  layout->addWidget(makeLabel(content, QStringLiteral("pasteQuestion"), question, 16, true, DNMR_HEX_MAIN_TEXT));
  // From here the content owns the shown widget and takes it along when it is deleted.
  shown->setParent(content);
  // Equal stretches above and below keep the shown widget in the middle of any spare height.
  layout->addStretch(1);
  layout->addWidget(shown, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addStretch(1);
  buttons->addWidget(makeButton(content, QStringLiteral("pasteCancelButton"), kBorderedStyle,
                                foundation::localized(foundation::textkey::kCancel)));
  buttons->addWidget(makeButton(content, QStringLiteral("pasteSendButton"), kGradientStyle,
                                foundation::localized(foundation::textkey::kSend)));
  layout->addLayout(buttons);
  return content;
}

// Shows what will be sent; Send closes and sends, Cancel and the close button only close.
void showPasteConfirm(IMViewController& vc, QWidget* preview, std::function<void()> send) {
  // A new paste replaces a confirmation still open.
  if (vc.pasteConfirmWindowController) {
    // The earlier confirmation is closed without running its send, so what it offered is dropped.
    // Its didCloseWindow handler may ask for deletion as well; a repeated deleteLater has no
    // further effect.
    vc.pasteConfirmWindowController->closeWindow();
    vc.pasteConfirmWindowController->deleteLater();
  }
  auto* window = new CustomTittleWindowController(QString(), &vc);
  window->setObjectName(QStringLiteral("pasteConfirmWindow"));
  vc.pasteConfirmWindowController = window;
  QPointer<CustomTittleWindowController> weakWindow(window);
  // Shared by Cancel and Send. Deletion is put off to the event loop, so the window is not
  // destroyed while a click is still being handled.
  const auto close = [weakWindow] {
    if (!weakWindow) return;
    weakWindow->closeWindow();
    weakWindow->deleteLater();
  };
  // The lookup needs the exact names given in makePreview. A renamed button would be found as null
  // and its click would do nothing.
  QObject::connect(preview->findChild<BVStyleButton*>(QStringLiteral("pasteCancelButton")), &QAbstractButton::clicked,
                   window, close);
  // This is the only connection that calls send. The confirmation closes first, so it is out of
  // the way before sending starts or shows anything of its own.
  QObject::connect(preview->findChild<BVStyleButton*>(QStringLiteral("pasteSendButton")), &QAbstractButton::clicked,
                   window, [close, send = std::move(send)] {
                     close();
                     send();
                   });
  // Covers a close that comes from the window itself: it only cleans up, and nothing is sent.
  QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, [window] { window->deleteLater(); });
  // Comes last, so the buttons already have their handlers when the window appears.
  vc.runModalForWindow(window, preview, false);
}

void confirmPastedFile(IMViewController& vc, const QUrl& fileURL) {
  const QFileInfo info(fileURL.toLocalFile());
  auto* shown = new QWidget;
  shown->setObjectName(QStringLiteral("pasteFile"));
  auto* row = new QHBoxLayout(shown);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  auto* icon = new QLabel(shown);
  // The icon is picked from the file's name alone. Scaling keeps the proportions, so a 96 by 48
  // image becomes 48 by 24.
  icon->setPixmap(
      QPixmap::fromImage(StyleUtil::getImageByName(foundation::fileIconName(info.fileName()))
                             .scaled(kFileIconSize, kFileIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  row->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addStretch(1);
  QLabel* name = makeLabel(shown, QStringLiteral("pasteFileName"), info.fileName(), 14, false, DNMR_HEX_MAIN_TEXT);
  // Leaves 320 - 48 = 272 for the name, which wraps beyond that; the row's spacing of 12 comes on
  // top.
  name->setMaximumWidth(kPreviewMaxWidth - kFileIconSize);
  texts->addWidget(name);
  // A folder has no size of its own to show.
  const QString size = info.isFile() ? StyleUtil::getfileSizeString(info.size()) : QString();
  // The line stays empty for a path that no longer exists too, since isFile is false for it.
  texts->addWidget(makeLabel(shown, QStringLiteral("pasteFileSize"), size, 12, false, DNMR_HEX_INK_MEDIUM));
  texts->addStretch(1);
  row->addLayout(texts, 1);

  // The confirmation's handler must not keep the view alive or use it after its end; if the view
  // is gone, Send only closes. The URL is what is kept, so the name and size shown are those at
  // the time of pasting.
  QPointer<IMViewController> weakSelf(&vc);
  showPasteConfirm(vc, makePreview(foundation::localized(QStringLiteral("msg_send_pasted_file")), shown),
                   [weakSelf, fileURL] {
                     if (weakSelf) weakSelf->files().checkFileTypeAndSendURLs({fileURL}, {});
                   });
}

void confirmPastedImage(IMViewController& vc, const QImage& image) {
  auto* shown = new QLabel;
  shown->setObjectName(QStringLiteral("pasteImage"));
  QImage scaled = image;
  // Pictures are only ever shrunk: 200 by 100 stays as it is, 1600 by 900 becomes 320 by 180, and
  // 300 by 480 becomes 150 by 240. Either side over its bound is enough to scale.
  if (image.width() > kPreviewMaxWidth || image.height() > kPreviewMaxHeight)
    scaled = image.scaled(kPreviewMaxWidth, kPreviewMaxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  shown->setPixmap(QPixmap::fromImage(scaled));
  // Fixed to the picture's size, so the layout can neither stretch nor squeeze the label.
  shown->setFixedSize(scaled.size());

  QPointer<IMViewController> weakSelf(&vc);
  // The handler captures the original image, not the scaled one, so the preview's bounds never
  // reduce what is sent.
  showPasteConfirm(vc, makePreview(foundation::localized(QStringLiteral("msg_send_pasted_image")), shown),
                   [weakSelf, image] {
                     if (!weakSelf) return;
                     // The contact is looked up when Send is pressed, not at the paste, so the
                     // picture goes to the one the view has then. Without a contact the press just
                     // closes the confirmation.
                     const std::shared_ptr<Contact> peer = weakSelf->peerContact();
                     if (peer) PersistentIMManager::instance().sendPhoto(image, peer->accountName, QString());
                   });
}

}  // namespace

// The result is true whatever the user decides, also after Cancel, so a caller must not take it to
// mean that the file was sent.
bool OneToOneSource::composePasteFile(const QUrl& file) {
  confirmPastedFile(view_, file);
  return true;
}

// As with a file, true does not say that the picture was sent.
bool OneToOneSource::composePasteImage(const QImage& image) {
  confirmPastedImage(view_, image);
  return true;
}
