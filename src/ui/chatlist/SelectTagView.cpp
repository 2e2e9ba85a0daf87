#include "ui/chatlist/SelectTagView.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/chatlist/SelectTagTableCellView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DisableDropDragImageView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace {
// The entry of a row of the picker.
constexpr int kTagModelRole = Qt::UserRole + 1;
}  // namespace

// The entries as rows.
class SelectTagListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(entries.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= entries.size()) return {};
    const TagModelPtr& entry = entries.at(index.row());
    if (role == Qt::DisplayRole) return SelectTagTableCellView::textForTagModel(entry);
    if (role == kTagModelRole) return QVariant::fromValue(static_cast<void*>(entry.get()));
    return {};
  }
  void reload(const QList<TagModelPtr>& list) {
    beginResetModel();
    entries = list;
    endResetModel();
  }
  QList<TagModelPtr> entries;
};

// Paints every row with one refilled cell.
class SelectTagItemDelegate : public QStyledItemDelegate {
 public:
  SelectTagItemDelegate(SelectTagListModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    fill(index);
    cell_.paint(painter, option.rect);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), SelectTagTableCellView::kRowHeight);
  }
  const SelectTagTableCellView& fill(const QModelIndex& index) const {
    cell_.prepareForReuse();
    if (index.isValid() && index.row() < model_->entries.size()) {
      const TagModelPtr& entry = model_->entries.at(index.row());
      cell_.setTagModel(entry);
      if (entry && entry->isSelected) cell_.setIsCurrent(true);
    }
    return cell_;
  }

 private:
  SelectTagListModel* model_;
  mutable SelectTagTableCellView cell_;
};

SelectTagView::SelectTagView(QWidget* parent) : QWidget(parent) {
  setupUi();
}

SelectTagView::~SelectTagView() = default;

void SelectTagView::setupUi() {
  setObjectName(QStringLiteral("SelectTagView"));
  widgetcolors::fillWindow(this, palette::windowBackground());

  model_ = new SelectTagListModel(this);
  itemDelegate_ = new SelectTagItemDelegate(model_, this);
  tableView_ = new QListView(this);
  tableView_->setObjectName(QStringLiteral("selectTagTableView"));
  tableView_->setModel(model_);
  tableView_->setItemDelegate(itemDelegate_);
  tableView_->setFrameShape(QFrame::NoFrame);
  tableView_->setSelectionMode(QAbstractItemView::SingleSelection);
  tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tableView_->setUniformItemSizes(true);
  tableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Clear background, no selection highlight: the radio mark shows the choice.
  tableView_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  tableView_->viewport()->setAutoFillBackground(false);
  connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { tableViewSelectionDidChange(); });

  addTagButton_ = new CursorButton(this);
  addTagButton_->setObjectName(QStringLiteral("addTagButton"));
  addTagButton_->setFlat(true);
  addTagButton_->setFixedHeight(48);
  connect(addTagButton_, &QPushButton::clicked, this, [this] { onAddTagButton(); });
  buttonImgView_ = new DisableDropDragImageView(addTagButton_);
  buttonImgView_->setObjectName(QStringLiteral("buttonImgView"));
  buttonImgView_->setFixedSize(20, 20);
  buttonImgView_->setImage(StyleUtil::getImageByName(QStringLiteral("icon_chatlist_tagadd")));
  buttonImgView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  buttonLabel_ = new QLabel(addTagButton_);
  buttonLabel_->setObjectName(QStringLiteral("buttonLabel"));
  buttonLabel_->setText(foundation::localized(QStringLiteral("Create New Tag")));
  QFont font = buttonLabel_->font();
  font.setPixelSize(15);
  buttonLabel_->setFont(font);
  QPalette labelPalette = buttonLabel_->palette();
  labelPalette.setColor(QPalette::WindowText, palette::accent());
  buttonLabel_->setPalette(labelPalette);
  buttonLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* buttonLayout = new QHBoxLayout(addTagButton_);
  buttonLayout->setContentsMargins(16, 0, 16, 0);
  buttonLayout->setSpacing(12);
  buttonLayout->addWidget(buttonImgView_);
  buttonLayout->addWidget(buttonLabel_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(addTagButton_);
  layout->addWidget(tableView_, 1);
}

void SelectTagView::setArrTags(const QList<TagModelPtr>& arrTags) {
  arrTags_ = arrTags;
  model_->reload(arrTags_);
}

void SelectTagView::unSelectAllTagModel() {
  for (const TagModelPtr& entry : arrTags_) {
    if (entry) entry->isSelected = false;
  }
}

void SelectTagView::onAddTagButton() {
  if (onAddTagBtn) onAddTagBtn();
}

void SelectTagView::tableViewSelectionDidChange() {
  const QModelIndexList rows = tableView_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  const int row = rows.first().row();
  if (row < 0 || row >= arrTags_.size()) return;
  const TagModelPtr entry = arrTags_.at(row);
  unSelectAllTagModel();
  if (entry) entry->isSelected = true;
  if (selectTag) selectTag(entry);
  // Redraws the marks; the reload also clears the view's own selection, so the same row can be
  // chosen again.
  model_->reload(arrTags_);
}
