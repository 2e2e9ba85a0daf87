/*
 * Hands the filter entries down to the list view and turns its callbacks into this widget's
 * signals or an app-wide notification. The callbacks are set together with the entries in
 * setArrTags, so that call is what connects the list to its owner. The tag-change observer follows
 * visibility: showing registers it, hiding or destruction removes it, and its token doubles as the
 * registered flag.
 */
#include "ui/chatlist/SelectTagViewController.h"

#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/foundation/NotificationNames.h"
#include "ui/chatlist/SelectTagView.h"

SelectTagViewController::SelectTagViewController(QWidget* parent) : QWidget(parent) {
  setupUi();
}

SelectTagViewController::~SelectTagViewController() {
  stopObservingTagChanges();
}

void SelectTagViewController::setupUi() {
  setObjectName(QStringLiteral("SelectTagViewController"));
  myView_ = new SelectTagView(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(myView_);
}

void SelectTagViewController::setArrTags(const QList<TagModelPtr>& arrTags) {
  arrTags_ = arrTags;
  myView_->setArrTags(arrTags_);
  // The callback is stored in the list view, so it holds the controller weakly and does nothing
  // once the controller is gone.
  QPointer<SelectTagViewController> weakSelf(this);
  myView_->selectTag = [weakSelf](const TagModelPtr& tagModel) {
    if (weakSelf) Q_EMIT weakSelf->didSelectTag(tagModel);
  };
  myView_->onAddTagBtn = [] {
    platform::NotificationCenter::defaultCenter().post(foundation::kPopupCreateTagNotification);
  };
}

void SelectTagViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A repeated show keeps the existing observer; registering again would overwrite the token, and
  // the first observer could no longer be removed.
  if (tagUpdateToken_ != 0) return;
  QPointer<SelectTagViewController> weakSelf(this);
  // Tag editors post from whichever thread they run on; the report is made on the main thread.
  tagUpdateToken_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kTagNameUpdateNotification, {}, platform::DispatchQueue::main(),
      [weakSelf](const platform::Notification&) {
        if (weakSelf) Q_EMIT weakSelf->reloadTagList();
      });
}

void SelectTagViewController::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  stopObservingTagChanges();
}

void SelectTagViewController::stopObservingTagChanges() {
  // Both hideEvent and the destructor come here, so a second call finds token 0 and does nothing.
  if (tagUpdateToken_ == 0) return;
  platform::NotificationCenter::defaultCenter().removeObserver(tagUpdateToken_);
  tagUpdateToken_ = 0;
}
