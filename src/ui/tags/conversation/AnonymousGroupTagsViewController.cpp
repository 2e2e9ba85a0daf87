/*
 * Shows the account's tags as a check list for one conversation, with a button that asks for a new
 * tag. The model holds the tags and the ticks: a click goes to its toggle, and its reloadTable
 * callback rebuilds the rows. While the page is shown it also observes tag name changes and loads
 * the tags again on each one. The observer token is shared by the show and hide events and the
 * destructor, and is 0 when nothing is registered.
 */
#include "ui/tags/conversation/AnonymousGroupTagsViewController.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/tags/TagNames.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/tags/TagCheckListView.h"

AnonymousGroupTagsViewController::AnonymousGroupTagsViewController(QWidget* parent)
    : QWidget(parent), model_(new AnonymousGroupTagsModel(this)) {
  setObjectName(QStringLiteral("AnonymousGroupTagsViewController"));
  tableView_ = new TagCheckListView(48, this);
  tableView_->setObjectName(QStringLiteral("tableView"));
  tableView_->rowClicked = [this](int row) { tableViewSelectionDidChange(row); };
  bottomView_ = new QWidget(this);
  bottomView_->setObjectName(QStringLiteral("bottomView"));
  createBtn_ = new BVStyleButton(bottomView_);
  createBtn_->setObjectName(QStringLiteral("createBtn"));
  createBtn_->setupStyle(2, foundation::localized(tags::kCreateNewTagKey));
  createBtn_->setFixedHeight(36);
  connect(createBtn_, &QPushButton::clicked, this, [this] { onCreateBtn(); });
  auto* bottom = new QVBoxLayout(bottomView_);
  bottom->setContentsMargins(16, 8, 16, 12);
  bottom->addWidget(createBtn_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The stretch gives spare height to the list; the button bar keeps its own, 8 + 36 + 12 = 56.
  layout->addWidget(tableView_, 1);
  layout->addWidget(bottomView_);

  // The model keeps these callbacks, so they hold the page weakly and do nothing once it is gone.
  QPointer<AnonymousGroupTagsViewController> weak(this);
  model_->reloadTable = [weak] {
    if (weak) weak->reloadTable();
  };
  // Errors go to the main window's alert.
  model_->setErrorAlert([weak](const QString& text) {
    if (!weak) return;
    platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, QVariant(),
                                                       {{QStringLiteral("msg"), text}});
  });
}

AnonymousGroupTagsViewController::~AnonymousGroupTagsViewController() {
  // Covers a page destroyed without a hide event, which would otherwise leave its observer
  // registered.
  stopObserving();
}

void AnonymousGroupTagsViewController::setRoom(const tags::Member& room) {
  model_->setRoom(room);
  // A hidden page does not load here, because showEvent will; setting the room before showing
  // therefore loads once.
  if (isVisible()) model_->loadTags();
}

void AnonymousGroupTagsViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_->loadTags();
  // A second show event without a hide in between still reloads, but must not register again: the
  // first token would be overwritten and could no longer be removed.
  if (tagUpdateToken_) return;
  QPointer<AnonymousGroupTagsViewController> weak(this);
  // Delivered on the main queue because the handler leads to widget updates.
  tagUpdateToken_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kTagNameUpdateNotification, QVariant(), platform::DispatchQueue::main(),
      [weak](const platform::Notification&) {
        if (weak) weak->notifyReload();
      });
}

void AnonymousGroupTagsViewController::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  stopObserving();
}

void AnonymousGroupTagsViewController::stopObserving() {
  if (!tagUpdateToken_) return;
  platform::NotificationCenter::defaultCenter().removeObserver(tagUpdateToken_);
  // Clearing the token makes a repeated call harmless and lets the next showEvent register again.
  tagUpdateToken_ = 0;
}

void AnonymousGroupTagsViewController::notifyReload() {
  model_->loadTags();
}

void AnonymousGroupTagsViewController::onCreateBtn() {
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupCreateTagNotification);
}

// Rows are built in the order of the model's tags, so row n is tags().at(n);
// tableViewSelectionDidChange depends on this when it turns a row back into a tag.
void AnonymousGroupTagsViewController::reloadTable() {
  QList<TagCheckListView::Row> rows;
  for (const TagPtr& tag : model_->tags()) rows << TagCheckListView::Row{tag, QString(), model_->isSelected(tag)};
  tableView_->setRows(rows);
}

void AnonymousGroupTagsViewController::tableViewSelectionDidChange(int row) {
  if (row < 0 || row >= model_->tags().size()) return;
  // Held by value, so the tag outlives any change the toggle makes to the model's list.
  const TagPtr tag = model_->tags().at(row);
  // Without a conversation that has a key there is nothing to add the tag to or remove it from.
  if (!tags::memberKey(model_->room())) return;
  model_->toggle(tag);
  // Redraws from the model, so the tick shows what isSelected answers and not merely that a click
  // happened.
  reloadTable();
}
