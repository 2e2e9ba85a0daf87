#include "ui/foundation/NameAvatarView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kLetterFontSize = 20;
}

NameAvatarView::NameAvatarView(QWidget* parent) : QWidget(parent) {
  setupUi();
  awakeFromNib();
}

NameAvatarView::NameAvatarView(const QRect& frame, QWidget* parent) : QWidget(parent) {
  setGeometry(frame);
  setupUi();
  awakeFromNib();
}

NameAvatarView::~NameAvatarView() = default;

void NameAvatarView::setupUi() {
  view = new QWidget(this);
  view->setGeometry(rect());
  view->installEventFilter(this);

  auto* label = new QLabel(view);
  // The first letters of a name: never read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label);
  nameLabel = label;
}

void NameAvatarView::awakeFromNib() {
  viewLayer_.cornerRadius = view ? view->width() / 2.0 : 0;
  if (!nameLabel) return;
  QPalette palette = nameLabel->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  nameLabel->setPalette(palette);
  QFont font = QGuiApplication::font();
  font.setPixelSize(kLetterFontSize);
  nameLabel->setFont(font);
  nameLabel->setText(QString());
}

void NameAvatarView::setViewBackgroundColor(const QColor& color) {
  viewLayer_.backgroundColor = color;
  if (view) view->update();
}

void NameAvatarView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The content view keeps covering the bounds and stays round as the view is resized.
  if (!view) return;
  view->setGeometry(rect());
  viewLayer_.cornerRadius = view->width() / 2.0;
  view->update();
}

bool NameAvatarView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view && event->type() == QEvent::Paint) {
    QPainter painter(view);
    viewLayer_.drawBackground(painter, QRectF(view->rect()));
  }
  return QWidget::eventFilter(watched, event);
}
