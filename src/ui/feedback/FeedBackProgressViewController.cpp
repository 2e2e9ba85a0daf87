#include "ui/feedback/FeedBackProgressViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace {
constexpr int kBarScale = 10;  // the bar counts tenths, so half-way steps show
}

FeedBackProgressViewController::FeedBackProgressViewController(QWidget* parent) : QWidget(parent) {
  widgetcolors::fillWindow(this, Qt::white);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(12);
  // Centred in whatever height the window gives it.
  column->addStretch(1);

  icon_ = new QLabel(this);
  icon_->setAlignment(Qt::AlignCenter);
  icon_->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("feedback_sending"))));
  column->addWidget(icon_);

  sendingLabel_ = new QLabel(foundation::localized(QStringLiteral("msg_feedback_sending")), this);
  sendingLabel_->setTextFormat(Qt::PlainText);
  sendingLabel_->setAlignment(Qt::AlignCenter);
  sendingLabel_->setWordWrap(true);
  sendingLabel_->setFont(DefaultStyle::systemFont(14));
  QPalette labelPalette = sendingLabel_->palette();
  labelPalette.setColor(QPalette::WindowText, palette::inkMedium());
  sendingLabel_->setPalette(labelPalette);
  column->addWidget(sendingLabel_);

  progressBar_ = new QProgressBar(this);
  progressBar_->setRange(0, 100 * kBarScale);
  progressBar_->setValue(0);
  progressBar_->setTextVisible(false);
  progressBar_->setFixedHeight(6);
  const QList<QColor> gradient = StyleUtil::getGradientColorArray();
  const QString chunk = gradient.size() >= 2
                            ? QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2)")
                                  .arg(gradient.at(0).name(), gradient.at(1).name())
                            : QStringLiteral("#" DNMR_HEX_PROGRESS);
  progressBar_->setStyleSheet(QStringLiteral("QProgressBar { background: #" DNMR_HEX_PROGRESS_TRACK
                                             "; border: none; border-radius: 3px; }"
                                             "QProgressBar::chunk { background: %1; border-radius: 3px; }")
                                  .arg(chunk));
  column->addWidget(progressBar_);
  column->addSpacing(12);

  cancelButton_ = new BVStyleButton(this);
  cancelButton_->setupStyle(2, foundation::localized(foundation::textkey::kCancel));
  cancelButton_->setFixedSize(120, 36);
  connect(cancelButton_, &QAbstractButton::clicked, this, &FeedBackProgressViewController::cancelBtnAction);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cancelButton_);
  row->addStretch(1);
  column->addLayout(row);
  column->addStretch(1);
}

FeedBackProgressViewController::~FeedBackProgressViewController() = default;

void FeedBackProgressViewController::updateProgressValue(double value) {
  if (!std::isfinite(value)) return;
  value_ = std::clamp(value, 0.0, 100.0);
  progressBar_->setValue(static_cast<int>(std::lround(value_ * kBarScale)));
}

void FeedBackProgressViewController::cancelBtnAction() {
  Q_EMIT feedBackProgressViewControllerDidCancelAction();
}
