/*
 * Shows the notification entries in a table, or a centred empty state when there are none, and
 * passes a picked row on to be opened. Each showing starts a new load and clears the unread mark;
 * hiding clears the mark again. A finished load replaces both the controller's list and the
 * table's entries, then decides whether the empty state is visible. Loads are numbered, so several
 * may overlap and only the latest one reaches the table.
 */
#include "ui/notifications/NotificationListViewController.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/shell/FeatureControl.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/notifications/NotificationListTable.h"

namespace {
constexpr int kEmptyImageSize = 120;
constexpr int kEmptyTextWidth = 320;
}  // namespace

NotificationListViewController::NotificationListViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent),
      model_(std::make_shared<NotificationListModel>()),
      showMomment_(FeatureControl::instance().showMomment()) {
  customUI();
}

NotificationListViewController::~NotificationListViewController() = default;

QSize NotificationListViewController::sizeHint() const {
  return QSize(502, 700);
}

void NotificationListViewController::customUI() {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, StyleUtil::colorWithHex(QString::fromLatin1(kBackgroundColor)));
  setPalette(palette);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tableView_ = new NotificationListTableView(this);
  QPalette clear = tableView_->palette();
  // A transparent base lets the window colour set above show through behind the rows.
  clear.setColor(QPalette::Base, Qt::transparent);
  tableView_->setPalette(clear);
  layout->addWidget(tableView_);
  // Picking is driven by the selection model rather than by clicks, so a row chosen with the
  // keyboard opens too. The selection model belongs to the model set in the table's constructor;
  // setting another model there would need a new connection.
  connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });

  // The empty view is a sibling of the table and is not added to the layout, so layoutEmptyView
  // has to size and place it by hand.
  emptyView_ = new QWidget(this);
  auto* empty = new QVBoxLayout(emptyView_);
  empty->setContentsMargins(0, 0, 0, 0);
  empty->setSpacing(12);
  emptyImageView_ = new QLabel(emptyView_);
  emptyImageView_->setFixedSize(kEmptyImageSize, kEmptyImageSize);
  emptyImageView_->setAlignment(Qt::AlignCenter);
  const QImage image = StyleUtil::getImageByName(QString::fromLatin1(kEmptyImage));
  if (!image.isNull()) {
    emptyImageView_->setPixmap(
        QPixmap::fromImage(image.scaled(kEmptyImageSize * devicePixelRatio(), kEmptyImageSize * devicePixelRatio(),
                                        Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }
  emptyTopLabel_ = new QLabel(foundation::localized(QString::fromLatin1(kEmptyTopKey)), emptyView_);
  emptyTopLabel_->setFont(DefaultStyle::systemFont(15, true));
  emptyTopLabel_->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_MAIN_TEXT ";"));
  emptyTopLabel_->setAlignment(Qt::AlignCenter);
  emptyTopLabel_->setWordWrap(true);
  emptyBottomLabel_ = new QLabel(foundation::localized(QString::fromLatin1(kEmptyBottomKey)), emptyView_);
  emptyBottomLabel_->setFont(DefaultStyle::systemFont(15));
  emptyBottomLabel_->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_SECONDARY_TEXT ";"));
  emptyBottomLabel_->setAlignment(Qt::AlignCenter);
  emptyBottomLabel_->setWordWrap(true);
  empty->addWidget(emptyImageView_, 0, Qt::AlignHCenter);
  empty->addWidget(emptyTopLabel_);
  empty->addWidget(emptyBottomLabel_);
  // No entries exist yet, so a new controller starts with the empty state showing until a load
  // brings some.
  updateEmptyView();
}

void NotificationListViewController::resizeEvent(QResizeEvent* event) {
  DNMRAlertBaseViewController::resizeEvent(event);
  layoutEmptyView();
}

void NotificationListViewController::layoutEmptyView() {
  // Leaves 20 pixels on each side, but never goes above 320 or below 100. A width of 502 gives
  // 320, placed at x = 91; a width of 300 gives 260; a width of 120 gives 80, which is raised to
  // 100.
  const int width = std::min(kEmptyTextWidth, this->width() - 40);
  emptyView_->setFixedWidth(std::max(width, 100));
  // The width is fixed first because the wrapped labels need it to work out their height, and the
  // height must be known before the view is centred.
  emptyView_->adjustSize();
  emptyView_->move((this->width() - emptyView_->width()) / 2, (height() - emptyView_->height()) / 2);
}

void NotificationListViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  loadData();
  removeBellReddot();
}

void NotificationListViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  // Entries that arrived while the list was open have been on view, so the mark is cleared once
  // more on leaving.
  removeBellReddot();
}

void NotificationListViewController::loadData() {
  // Only the newest load is shown: an older one finishing later would bring back stale rows.
  const quint64 generation = ++loadGeneration_;
  QPointer<NotificationListViewController> weakSelf(this);
  model_->getDataWithCompleteHandler([weakSelf, generation](const QList<NotificationInfoPtr>& entries) {
    // If load 5 starts while load 4 is still running, the counter is 5 and the result of load 4 is
    // dropped, whichever finishes first. The weak pointer covers a controller destroyed in the
    // meantime.
    if (!weakSelf || generation != weakSelf->loadGeneration_) return;
    weakSelf->dataSource_ = entries;
    weakSelf->tableView_->items()->setEntries(entries);
    weakSelf->updateEmptyView();
    Q_EMIT weakSelf->dataLoaded();
  });
}

void NotificationListViewController::updateEmptyView() {
  const bool hidden = !dataSource_.isEmpty();
  emptyImageView_->setHidden(hidden);
  emptyTopLabel_->setHidden(hidden);
  emptyBottomLabel_->setHidden(hidden);
  emptyView_->setHidden(hidden);
  // A hidden empty view needs no placing now; it is laid out when it is next shown and on each
  // resize.
  if (!hidden) return;
  emptyView_->raise();
  layoutEmptyView();
}

void NotificationListViewController::removeBellReddot() {
  model_->setNotificationMessageUnreadToNO();
}

void NotificationListViewController::selectionChanged() {
  const QModelIndexList selected = tableView_->selectionModel()->selectedRows();
  // Deselecting also ends up here, with nothing to open.
  if (selected.isEmpty()) return;
  const NotificationInfoPtr info = tableView_->items()->entryAt(selected.first().row());
  if (info) didSelectNotificationInfo(info);
}
