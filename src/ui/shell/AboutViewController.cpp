/*
 * Builds a fixed-size about page and manages the window around it. The constructor runs
 * viewDidLoad(), which creates the labels, fills them from the version and login helpers and
 * stacks them in a column. openAboutWindow() either raises the window its caller remembers or
 * makes one with a fresh page. The texts are set only at construction, so a window brought forward
 * again shows what it showed before.
 */
#include "ui/shell/AboutViewController.h"
#include "ui/foundation/ShownFormat.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/DetectUtil.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/AboutWindowController.h"

using foundation::localized;

namespace {

constexpr int kLogoSide = 72;
constexpr int kPageWidth = 400;
constexpr int kPageHeight = 272;

// Centred, wrapping text in the page's look.
void styleLabel(QLabel* label, int pixelSize, const char* hex, bool bold = false) {
  // Alignment and wrapping are set here, so each label gets them along with its font and colour.
  StyleUtil::styleLabel(label, pixelSize, QString::fromLatin1(hex), bold);
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
}

}  // namespace

AboutViewController::AboutViewController(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AboutViewController"));
  viewDidLoad();
}

QString AboutViewController::versionText(const QString& version, const QString& build) {
  const QString text = platform::stringWithFormat(localized(QStringLiteral("msg_app_version")), version);
  // An empty build leaves the version text alone, without an empty pair of brackets.
  return build.isEmpty() ? text : foundation::withBracketed(text, build);
}

void AboutViewController::viewDidLoad() {
  logoImageView_ = new QLabel(this);
  logoImageView_->setAlignment(Qt::AlignCenter);
  const QImage logo = StyleUtil::getImageByName(QStringLiteral("img_login_logo"));
  // Without a logo image the label stays empty and the rest of the page is built as usual. The
  // image keeps its proportions: one of 144 by 72 is drawn at 72 by 36.
  if (!logo.isNull()) {
    logoImageView_->setPixmap(
        QPixmap::fromImage(logo.scaled(kLogoSide, kLogoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }
  nameLabel_ = new QLabel(MiscUtil::getAppName(), this);
  styleLabel(nameLabel_, 22, DNMR_HEX_MAIN_TEXT, true);
  versionLabel_ = new QLabel(versionText(DetectUtil::appVersion(), DetectUtil::build()), this);
  styleLabel(versionLabel_, 14, DNMR_HEX_MUTED_TEXT);
  versionLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The version state is read once, when the page is made.
  const bool newer = LoginManager::instance().haveNewVersionInStore();
  versionTipLabel_ =
      new QLabel(newer ? localized(QStringLiteral("update_reason_app"))
                       : platform::stringWithFormat(localized(QStringLiteral("your_brisvane_is_up_to_date")),
                                                    MiscUtil::getAppName()),
                 this);
  styleLabel(versionTipLabel_, 14, DNMR_HEX_ACCENT);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 20, 32, 28);
  layout->setSpacing(8);
  layout->addWidget(logoImageView_);
  layout->addSpacing(4);
  layout->addWidget(nameLabel_);
  layout->addWidget(versionLabel_);
  layout->addSpacing(8);
  layout->addWidget(versionTipLabel_);
  // Takes the height left over, so the labels stay together at the top of the page.
  layout->addStretch(1);
  // With side margins of 32 each, the texts have 400 - 64 = 336 points of width before they wrap.
  setFixedSize(kPageWidth, kPageHeight);
}

namespace shell {

AboutWindowController* openAboutWindow(QPointer<AboutWindowController>& window) {
  // The pointer belongs to the caller and becomes null once the window is deleted, which leads to
  // a new window next time. Callers that keep separate pointers get separate windows.
  if (window) {
    window->show();
    window->raise();
    window->activateWindow();
    return window;
  }
  auto* about = new AboutWindowController();
  about->setWindowTitle(
      platform::stringWithFormat(localized(QStringLiteral("setting_about_item")), MiscUtil::getAppName()));
  about->setContentViewController(new AboutViewController);
  // The window has no parent to delete it, so its own closing signal schedules the deletion. Using
  // the window as the context object ends the connection together with it.
  QObject::connect(about, &AboutWindowController::aboutWindowWillClose, about,
                   [](AboutWindowController* closing) { closing->deleteLater(); });
  window = about;
  about->show();
  about->raise();
  about->activateWindow();
  return about;
}

}  // namespace shell
