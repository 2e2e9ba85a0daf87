/*
 * Shows the tags as a check list for one contact or group, with a button below that asks for a new
 * tag. Clicks go to the model as add or remove requests, and the table is filled again only when
 * the model calls dataSourceNeedReload, so the check marks follow the model's state and not the
 * click. The model also drives the alerts and the loading indicator through callbacks set in the
 * constructor.
 */
#include "ui/tags/ContactTagSelectViewController.h"

#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/tags/TagNames.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/tags/TagCheckListView.h"

namespace {

void fill(QWidget* widget, const QString& hex) {
  widgetcolors::fillWindow(widget, StyleUtil::colorWithHex(hex));
}

}  // namespace

ContactTagSelectViewController::ContactTagSelectViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent), model_(new ContactTagSelectViewModel(this)) {
  setObjectName(QStringLiteral("ContactTagSelectViewController"));
  fill(this, QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND));
  tableView_ = new TagCheckListView(kRowHeight, this);
  tableView_->setObjectName(QStringLiteral("tableView"));
  tableView_->setIconTint(palette::mainText());
  tableView_->rowClicked = [this](int row) { tableViewSelectionDidChange(row); };
  toolbar_ = new QWidget(this);
  toolbar_->setObjectName(QStringLiteral("toolbar"));
  fill(toolbar_, QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND));
  createTagButton_ = new BVStyleButton(toolbar_);
  createTagButton_->setObjectName(QStringLiteral("createTagButton"));
  createTagButton_->setupStyle(2, foundation::localized(tags::kCreateNewTagKey));
  createTagButton_->setFixedHeight(36);
  connect(createTagButton_, &QPushButton::clicked, this, [this] { onCreateTagButton(); });
  auto* bar = new QVBoxLayout(toolbar_);
  bar->setContentsMargins(16, 8, 16, 12);
  bar->addWidget(createTagButton_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tableView_, 1);
  layout->addWidget(toolbar_);
  resize(360, 420);

  // The callbacks stay in the model, so they hold a weak pointer and do nothing once the view is
  // gone.
  QPointer<ContactTagSelectViewController> weak(this);
  model_->setErrorAlert([weak](const QString& text) {
    if (weak) weak->showAlert(text);
  });
  model_->setDataLoading([weak](bool loading) {
    if (weak) weak->hudShow(loading);
  });
  model_->dataSourceNeedReload = [weak] {
    if (weak) weak->reloadTable();
  };
}

void ContactTagSelectViewController::setupContact(const tags::Member& contact) {
  model_->setContact(contact);
}

void ContactTagSelectViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // Runs on each show event, so a view that was hidden and shown again loads its tags anew.
  model_->loadData();
}

void ContactTagSelectViewController::reloadTable() {
  QList<TagCheckListView::Row> rows;
  // The rows keep the order of allTags(), because a clicked row number is used as an index into
  // that same list.
  for (const ContactTagSelectDataModel& entry : model_->allTags())
    rows << TagCheckListView::Row{entry.tag, entry.title, entry.isSelected};
  tableView_->setRows(rows);
}

void ContactTagSelectViewController::tableViewSelectionDidChange(int row) {
  // The model's list may have become shorter than the rows on screen, so the index is checked
  // against the list as it is now.
  if (row < 0 || row >= model_->allTags().size()) return;
  // A copy, so the entry stays valid if the model changes its list while adding or removing.
  const ContactTagSelectDataModel entry = model_->allTags().at(row);
  if (entry.isSelected) {
    model_->removeTag(entry);
  } else {
    model_->addTag(entry);
  }
}

void ContactTagSelectViewController::onCreateTagButton() {
  QVariantMap info;
  const tags::Member& contact = model_->contact();
  // Both kinds go under the same key, so a receiver has to tell a person from a group by the type
  // in the variant. A null reference adds no key, and the notification is then posted with an
  // empty map.
  if (const auto* person = std::get_if<tags::ContactRef>(&contact); person && *person) {
    info.insert(QStringLiteral("contact"), QVariant::fromValue(*person));
  } else if (const auto* group = std::get_if<tags::GroupRef>(&contact); group && *group) {
    info.insert(QStringLiteral("contact"), QVariant::fromValue(*group));
  }
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupCreateTagNotification, QVariant(), info);
}
