/*
 * Shows a group's introduction in a text field and sends a manager's edits to the model. getDesc
 * is the one place that fills the field and sets the right to edit; a new group, a show of the
 * page, a cancel and a successful save all lead to it. The field's start and end of editing drive
 * the visibility of the two buttons.
 */
#include "ui/groupsettings/pages/AnonymousGroupDescViewController.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/anongroup/AnonymousGroupAddModel.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "core/groupsettings/ChatroomSettingRoom.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/settings/fields/SettingInputTextView.h"

AnonymousGroupDescViewController::AnonymousGroupDescViewController(QWidget* parent)
    : AnonymousGroupSettingPage(parent) {
  widgetcolors::setBackground(this, palette::windowBackground());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->setSpacing(8);
  inputTextView = new SettingInputTextView(this);
  inputTextView->setTitle(foundation::localized(QStringLiteral("Secret Chat Description")), QString(), kLimit,
                          foundation::localized(QStringLiteral("Enter description")));
  inputTextView->setTextViewMaxHeight(255);
  // These two callbacks alone show and hide the buttons, which start hidden below.
  inputTextView->delegate.inputViewStartEditing = [this](SettingInputView*) { inputViewStartEditing(); };
  inputTextView->delegate.inputViewEndEditing = [this](SettingInputView*) { inputViewEndEditing(); };
  layout->addWidget(inputTextView);
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(12);
  cancelButton = new BVStyleButton(this);
  cancelButton->setupStyle(1, foundation::localized(foundation::textkey::kCancel));
  saveButton = new BVStyleButton(this);
  saveButton->setupStyle(2, foundation::localized(foundation::textkey::kSave));
  for (BVStyleButton* button : {cancelButton, saveButton}) {
    button->setFixedHeight(30);
    button->setMinimumWidth(68);
    button->hide();
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);
  layout->addStretch(1);
  connect(cancelButton, &QPushButton::clicked, this, &AnonymousGroupDescViewController::onCancelButton);
  connect(saveButton, &QPushButton::clicked, this, &AnonymousGroupDescViewController::onSaveButton);

  AnonymousGroupAddModel& m = *model_;
  m.setErrorAlert([this](const QString& text) { showAlert(text); });
  // A successful save takes the cancel path: it ends the editing and refills the field from the
  // group. The group must therefore hold the new text before this runs, or the old one would
  // reappear.
  m.updateIntroductionSuccess = [this] { onCancelButton(); };
}

AnonymousGroupDescViewController::~AnonymousGroupDescViewController() = default;

void AnonymousGroupDescViewController::groupInfoDidChange() {
  getDesc();
}

// Replaces whatever the field holds, so a call during editing discards the typed text. The right
// to edit is worked out anew each time, as it may differ from group to group.
void AnonymousGroupDescViewController::getDesc() {
  if (!groupInfo_) return;
  // A null introduction is passed on as an empty, non-null string.
  inputTextView->setContent(groupInfo_->introduction.isNull() ? QStringLiteral("") : groupInfo_->introduction);
  const bool manager = ChatroomSettingRoom(groupInfo_).isManager();
  inputTextView->setCanEdit(manager);
  // The placeholder invites the reader to type, which makes no sense in a field that cannot be
  // edited.
  if (!manager) inputTextView->hidePlaceholder();
}

void AnonymousGroupDescViewController::onSaveButton() {
  // Sent as typed, also unchanged or empty: an empty field clears the description.
  const QString content = inputTextView->getContent();
  // The field is left alone here: on success the callback refills it, and an error only raises the
  // alert, so the typed text remains for another try.
  model_->updateGroupIntroduction(content.isNull() ? QStringLiteral("") : content);
}

// Editing is ended first, so the refill goes into a field that is no longer being edited.
void AnonymousGroupDescViewController::onCancelButton() {
  inputTextView->endEditing();
  getDesc();
}

void AnonymousGroupDescViewController::inputViewStartEditing() {
  cancelButton->show();
  saveButton->show();
}

void AnonymousGroupDescViewController::inputViewEndEditing() {
  cancelButton->hide();
  saveButton->hide();
}

// The introduction may have changed while the page was hidden, so it is read again.
void AnonymousGroupDescViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  getDesc();
}
