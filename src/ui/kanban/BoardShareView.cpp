/*
 * Builds the sharing page's widgets in code and turns clicks into two callbacks, inviteDidPressed
 * and didPressedKick, which the owner sets. A table click arrives as a row number, is looked up in
 * viewers_ and opens a menu for that viewer. The editable_ flag gates the whole path: it is tested
 * when the menu opens and again when an action is reported. The view changes no data itself; new
 * rows come in through setViewers.
 */
#include "ui/kanban/BoardShareView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardShareTableView.h"
#include "ui/kanban/BoardShareTexts.h"

namespace {

QString text(const char* key) {
  return BundleEx::localizedStringForKey(QString::fromUtf8(key));
}

QLabel* makeLabel(QWidget* parent, const char* key, int fontSize, const QString& hex) {
  auto* label = new QLabel(text(key), parent);
  // Plain text keeps QLabel from reading a translated string as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setFont(DefaultStyle::systemFont(fontSize));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, StyleUtil::colorWithHex(hex));
  label->setPalette(palette);
  return label;
}

void fillBackground(QWidget* widget, const QString& hex) {
  // A plain child widget paints its Window colour only with auto fill on; the palette alone would
  // change nothing visible.
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, StyleUtil::colorWithHex(hex));
  widget->setPalette(palette);
}

}  // namespace

BoardShareView::BoardShareView(QWidget* parent) : QWidget(parent) {
  setupUi();
}

BoardShareView::~BoardShareView() = default;

void BoardShareView::setupUi() {
  fillBackground(this, QStringLiteral(DNMR_HEX_SHARE_BACKGROUND));
  auto* buttonView = new QWidget(this);
  fillBackground(buttonView, QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND));
  inviteLabel_ = makeLabel(buttonView, kanbansharetexts::kShareTitle, 17, QStringLiteral(DNMR_HEX_MAIN_TEXT));
  descLabel_ = makeLabel(buttonView, kanbansharetexts::kShareDescription, 13, QStringLiteral(DNMR_HEX_INK_FAINT));
  descLabel_->setWordWrap(true);
  inviteBtn_ = new CursorButton(buttonView);
  inviteBtn_->setFlat(true);
  inviteBtn_->setFocusPolicy(Qt::NoFocus);
  inviteBtn_->setColorArray(StyleUtil::getGradientColorArray());
  inviteBtn_->setLayerCornerRadius(16);
  inviteBtn_->label()->setFont(DefaultStyle::systemFont(14));
  inviteBtn_->setTitle(text(kanbansharetexts::kInvite));
  const int titleWidth = QFontMetrics(DefaultStyle::systemFont(14)).horizontalAdvance(text(kanbansharetexts::kInvite));
  // The button grows with the translated title but keeps a minimum: a title 40 wide gives 76 and
  // so 88, one 60 wide gives 96.
  inviteBtn_->setFixedSize(std::max(88, titleWidth + 36), 32);
  connect(inviteBtn_, &QAbstractButton::clicked, this, [this] { onInviteButton(); });

  auto* texts = new QVBoxLayout;
  texts->setSpacing(6);
  texts->addWidget(inviteLabel_);
  texts->addWidget(descLabel_);
  auto* header = new QHBoxLayout(buttonView);
  header->setContentsMargins(20, 16, 20, 16);
  header->setSpacing(16);
  header->addLayout(texts, 1);
  header->addWidget(inviteBtn_, 0, Qt::AlignVCenter);

  sectionLabel_ = makeLabel(this, kanbansharetexts::kViewerSection, 12, QStringLiteral(DNMR_HEX_INK_STRONG));
  tableView_ = new BoardShareTableView(this);
  // Below the last row the page's own background shows.
  QPalette tablePalette = tableView_->viewport()->palette();
  tablePalette.setColor(QPalette::Base, palette::shareBackground());
  tableView_->viewport()->setPalette(tablePalette);
  tableView_->rowClicked = [this](int row, const QPoint& globalPos) { rowClicked(row, globalPos); };

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buttonView);
  auto* section = new QHBoxLayout;
  section->setContentsMargins(20, 14, 20, 8);
  section->addWidget(sectionLabel_);
  layout->addLayout(section);
  layout->addWidget(tableView_, 1);
  setViewers({});
}

void BoardShareView::setViewers(const QList<BoardViewerDataPtr>& viewers) {
  viewers_ = viewers;
  tableView_->setViewers(viewers);
}

void BoardShareView::setEditable(bool editable) {
  editable_ = editable;
  inviteBtn_->setVisible(editable);
  // A menu opened while editing was allowed goes away with the right to use it.
  if (!editable && menu_) menu_->close();
}

void BoardShareView::rowClicked(int row, const QPoint& globalPos) {
  // The row number comes from the table, so it is checked against the list before it is used as an
  // index.
  if (row < 0 || row >= viewers_.size()) return;
  showMenu(viewers_.at(row), globalPos);
}

void BoardShareView::showMenu(const BoardViewerDataPtr& viewer, const QPoint& globalPos) {
  // Only who may manage viewers is offered the removal.
  if (!editable_ || !viewer) return;
  // popup() does not block, so an earlier menu may still exist here. It is dropped before menu_ is
  // pointed at the new one.
  if (menu_) menu_->deleteLater();
  menu_ = new QMenu(this);
  menu_->setAttribute(Qt::WA_DeleteOnClose);
  QAction* remove = menu_->addAction(text(kanbansharetexts::kRemoveViewer));
  remove->setData(QVariant::fromValue(viewer->userId.value_or(-1)));
  menu_->setStyleSheet(QStringLiteral("QMenu::item { color: #" DNMR_HEX_DANGER "; }"));
  // The lambda holds its own copy of the viewer pointer, so a setViewers call while the menu is
  // open cannot change whom the action removes.
  connect(remove, &QAction::triggered, this, [this, viewer] { onKickViewer(viewer); });
  menu_->popup(globalPos);
}

void BoardShareView::onInviteButton() {
  if (editable_ && inviteDidPressed) inviteDidPressed();
}

// Tests editable_ again, because the right may have been withdrawn between opening the menu and
// choosing from it. An unset callback is skipped.
void BoardShareView::onKickViewer(const BoardViewerDataPtr& viewer) {
  if (editable_ && didPressedKick) didPressedKick(viewer);
}
