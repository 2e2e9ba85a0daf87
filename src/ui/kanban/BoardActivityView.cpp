/*
 * Builds the panel from a title row above a painted list and turns what the user does there into
 * callbacks. updateActivityLogs stores the entries and hands the same list to the table, so a row
 * number from a click indexes dataSource_ directly. Both scroll bar signals lead to scrolled,
 * which decides whether older entries are wanted.
 */
#include "ui/kanban/BoardActivityView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardActivityTableView.h"
#include "ui/kanban/BoardShareTexts.h"

namespace {

QString text(const char* key) {
  return BundleEx::localizedStringForKey(QString::fromUtf8(key));
}

void setTextColor(QWidget* widget, const QString& hex) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, StyleUtil::colorWithHex(hex));
  widget->setPalette(palette);
}

}  // namespace

BoardActivityView::BoardActivityView(QWidget* parent) : QWidget(parent) {
  setupUi();
}

BoardActivityView::~BoardActivityView() = default;

void BoardActivityView::setupUi() {
  setAutoFillBackground(true);
  // Needs this->, because the new variable's own name is already in scope in its initializer and
  // hides the member function.
  QPalette palette = this->palette();
  // The variable does not get in the way of the namespace palette: a name before :: is looked up
  // among namespaces and types only.
  palette.setColor(QPalette::Window, palette::windowBackground());
  setPalette(palette);

  topLabel_ = new QLabel(text(kanbansharetexts::kActivityTitle), this);
  topLabel_->setTextFormat(Qt::PlainText);
  topLabel_->setFont(DefaultStyle::systemFont(17));
  setTextColor(topLabel_, QStringLiteral(DNMR_HEX_MAIN_TEXT));
  closeButton_ = new QPushButton(this);
  closeButton_->setFlat(true);
  closeButton_->setCursor(Qt::PointingHandCursor);
  closeButton_->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_navigation_close")))));
  closeButton_->setIconSize(QSize(20, 20));
  closeButton_->setFixedSize(28, 28);
  closeButton_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  connect(closeButton_, &QPushButton::clicked, this, [this] { closeButtonAction(); });

  tableView_ = new BoardActivityTableView(this);
  tableView_->viewport()->setAutoFillBackground(false);
  tableView_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  tableView_->rowClicked = [this](int row) {
    if (row < 0 || row >= dataSource_.size()) return;
    if (tableDidSelectedEvent) tableDidSelectedEvent(dataSource_.at(row).log->cardId);
  };
  connect(tableView_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
  // The end can come into view without the value moving: at value 400, a taller view that lowers
  // the maximum from 500 to 400 puts the bar at its end.
  connect(tableView_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { scrolled(); });

  auto* header = new QHBoxLayout;
  header->setContentsMargins(16, 14, 12, 10);
  header->addWidget(topLabel_, 1);
  header->addWidget(closeButton_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(header);
  layout->addWidget(tableView_, 1);
}

void BoardActivityView::updateActivityLogs(const QList<BoardActivityItem>& logs) {
  // Stored before the table is filled, so a signal sent during the reload already finds the new
  // entries.
  dataSource_ = logs;
  haveData_ = true;
  tableView_->setItems(logs);
}

void BoardActivityView::closeButtonAction() {
  if (backButtonTap) backButtonTap();
}

// Runs on each change of value or range. With a maximum of 400, value 399 does nothing and 400
// asks for more; a list that fits has maximum 0 and value 0 and never asks. Before the first
// updateActivityLogs nothing is asked for.
void BoardActivityView::scrolled() {
  if (!haveData_) return;
  const QScrollBar* bar = tableView_->verticalScrollBar();
  // The bottom of a list that scrolls: offset above 0 and its end in view.
  if (bar->value() > 0 && bar->value() >= bar->maximum() && loadMoreEvent) loadMoreEvent();
}
