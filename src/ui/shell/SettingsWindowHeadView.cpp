#include "ui/shell/SettingsWindowHeadView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/WindowChrome.h"

namespace {
const QString kDefaultTitleKey = QStringLiteral("setting_tittle");
// Room kept free on both sides for the window buttons.
constexpr int kSideInset = 70;
}  // namespace

SettingsWindowHeadView::SettingsWindowHeadView(const QRect& frame, QWidget* parent) : QWidget(parent) {
  setGeometry(frame);
  setupUi();
}

SettingsWindowHeadView::~SettingsWindowHeadView() = default;

void SettingsWindowHeadView::setupUi() {
  titleLabel_ = new QLabel(this);
  // A window may be titled with a contact's or a group's name: never read as markup.
  titleLabel_->setTextFormat(Qt::PlainText);
  QFont font = titleLabel_->font();
  font.setPixelSize(13);
  titleLabel_->setFont(font);
  QPalette palette = titleLabel_->palette();
  palette.setColor(QPalette::WindowText, palette::mainText());
  titleLabel_->setPalette(palette);
  titleLabel_->setAlignment(Qt::AlignCenter);
  titleLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
  // Clicks on the title fall through to the window, which moves on a drag of its background.
  titleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  titleLabel_->setText(foundation::localized(kDefaultTitleKey));
  titleLabel_->setGeometry(kSideInset, 0, qMax(0, width() - 2 * kSideInset), shell::kTitleBarHeight);
}

void SettingsWindowHeadView::setupTitle(const QString& title) {
  titleLabel_->setText(title);
}

void SettingsWindowHeadView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  titleLabel_->setGeometry(kSideInset, 0, qMax(0, width() - 2 * kSideInset), shell::kTitleBarHeight);
}

void SettingsWindowHeadView::paintEvent(QPaintEvent* /*event*/) {
  // The title band in "fafafa", inside the window's rounded corners.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath corners;
  corners.addRoundedRect(QRectF(rect()), 4, 4);
  painter.setClipPath(corners);
  painter.fillRect(QRect(0, 0, width(), shell::kTitleBarHeight), palette::windowBackground());
}
