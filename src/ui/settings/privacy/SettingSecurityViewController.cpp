/*
 * Lays out three privacy rows, each with a title, a box and an explanation, over a model the page
 * owns. Showing the page asks the model to load; its reloadUserStatus callback then runs
 * updateLayout, which reveals the hidden widgets and sets the boxes. A click on a box sends the
 * state the box now has, while a click on one of the first two explanations flips the box and
 * calls the same handler. The middle row is inverted: its box means others may search, the model's
 * value means they may not.
 */
#include "ui/settings/privacy/SettingSecurityViewController.h"

#include <QGridLayout>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/ClickableTextField.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/settings/privacy/PrivacyCheckBox.h"
#include "ui/settings/privacy/SecurityAndPrivacyViewModel.h"

namespace {

// Returns the label with its own type, so a ClickableTextField can still be stored and connected
// as one after styling.
template <class Label>
Label* styled(Label* label, const char* key, bool title) {
  QFont font = label->font();
  font.setPixelSize(15);
  font.setBold(title);
  label->setFont(font);
  label->setWordWrap(true);
  label->setText(foundation::localized(QString::fromUtf8(key)));
  widgetcolors::setTextColor(
      label, StyleUtil::colorWithHex(QLatin1String(title ? DNMR_HEX_MAIN_TEXT : DNMR_HEX_SECONDARY_TEXT)));
  return label;
}

}  // namespace

SettingSecurityViewController::SettingSecurityViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent), model_(std::make_unique<SecurityAndPrivacyViewModel>()) {
  widgetcolors::setBackground(this, palette::white());
  QPointer<SettingSecurityViewController> self(this);
  model_->setErrorAlert([self](const QString& text) {
    if (self) self->showAlert(text);
  });
  model_->setDataLoading([self](bool loading) {
    if (self) self->hudShow(loading);
  });
  model_->reloadUserStatus = [self] {
    if (self) self->updateLayout();
  };

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(32, 28, 32, 28);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(6);
  grid->setColumnStretch(1, 1);
  blockMessageLabel = styled(new QLabel(this), "Filter messages", true);
  blockCheckBox = new PrivacyCheckBox(this);
  blockeCheckBoxLabel =
      styled(new ClickableTextField(this), "Enable this setting to reject messages not sent by your contacts.", false);
  canBeSearchLabel = styled(new QLabel(this), "Allow others to add me by ID, phone number or email", true);
  canBeSearchCheckBox = new PrivacyCheckBox(this);
  canBeSearchCheckBoxLabel = styled(new ClickableTextField(this),
                                    "Enable this setting to allow others to add you as a friend by searching for "
                                    "your ID, phone number or email",
                                    false);
  allowInvitedGroupLabel = styled(new ClickableTextField(this), "Block Groups", true);
  allowInvitedGroupCheckBox = new PrivacyCheckBox(this);
  allowInvitedGroupSubLabel =
      styled(new QLabel(this), "Turn on the function to prevent non-contacts from inviting you to the group", false);
  int row = 0;
  // Each call uses three grid rows: the title across both columns, the box beside its explanation,
  // and an 18 pixel gap. row therefore goes from 0 to 3, 6 and 9.
  const auto addRow = [&](QLabel* title, PrivacyCheckBox* box, QLabel* explanation) {
    grid->addWidget(title, row++, 0, 1, 2);
    grid->addWidget(box, row, 0, Qt::AlignTop);
    grid->addWidget(explanation, row++, 1);
    grid->setRowMinimumHeight(row++, 18);
  };
  addRow(blockMessageLabel, blockCheckBox, blockeCheckBoxLabel);
  addRow(canBeSearchLabel, canBeSearchCheckBox, canBeSearchCheckBoxLabel);
  addRow(allowInvitedGroupLabel, allowInvitedGroupCheckBox, allowInvitedGroupSubLabel);
  // Row 9 is empty and takes the spare height, which keeps the three blocks together at the top.
  grid->setRowStretch(row, 1);

  // The boxes are connected by clicked, not toggled: setChecked in updateLayout emits toggled
  // only, so showing the service's values does not send them back.
  connect(blockCheckBox, &QPushButton::clicked, this, [this] { onBlockMessageButton(); });
  connect(canBeSearchCheckBox, &QPushButton::clicked, this, [this] { onCanBeSearchButton(); });
  connect(allowInvitedGroupCheckBox, &QPushButton::clicked, this, [this] { onAllowInviteButton(); });
  connect(blockeCheckBoxLabel, &ClickableTextField::clicked, this, [this] { onBlockMessageLabel(); });
  connect(canBeSearchCheckBoxLabel, &ClickableTextField::clicked, this, [this] { onCanBeSearchCheckBoxLabel(); });
  connect(allowInvitedGroupLabel, &ClickableTextField::clicked, this, [this] { onAllowInvitedGroupLabel(); });
  hideAll();
  // Shown before the first load, the group box would send a value against an unknown state.
  allowInvitedGroupCheckBox->setEnabled(false);
}

// Defined here because the unique_ptr needs the complete model type to delete it, and the header
// only forward-declares that type.
SettingSecurityViewController::~SettingSecurityViewController() = default;

void SettingSecurityViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // Spontaneous show events come from the window system, such as restoring a minimized window, and
  // start no new load.
  if (!event->spontaneous()) model_->getUserSettingFromServer();
}

void SettingSecurityViewController::setHiddenForAll(bool hidden) {
  // The group row and the explanations are not in this list, so they stay visible before the first
  // load.
  for (QWidget* view :
       std::initializer_list<QWidget*>{blockMessageLabel, blockCheckBox, canBeSearchLabel, canBeSearchCheckBox})
    view->setHidden(hidden);
}

void SettingSecurityViewController::updateLayout() {
  showAll();
  blockCheckBox->setChecked(model_->filterMessage.value_or(0) != 0);
  // Inverted: preventSearch 1 clears the box, while 0 or none ticks it.
  canBeSearchCheckBox->setChecked(model_->preventSearch.value_or(0) == 0);
  allowInvitedGroupCheckBox->setChecked(model_->preventInviteChatroom.value_or(0) != 0);
  allowInvitedGroupCheckBox->setEnabled(model_->loaded());
}

void SettingSecurityViewController::onBlockMessageButton() {
  model_->setUserFilterMessage(blockCheckBox->isChecked());
}

void SettingSecurityViewController::onCanBeSearchButton() {
  // The negation matches the one in updateLayout; ticking the box sends preventSearch as 0. Both
  // must change together.
  model_->setUserpreventSearch(!canBeSearchCheckBox->isChecked());
}

void SettingSecurityViewController::onAllowInviteButton() {
  model_->setUserpreventInviteChatroom(allowInvitedGroupCheckBox->isChecked());
}

void SettingSecurityViewController::onBlockMessageLabel() {
  // Without this check the box would flip although the model drops the change before a load.
  if (!model_->loaded()) return;
  blockCheckBox->setChecked(!blockCheckBox->isChecked());
  // setChecked does not emit clicked, so the handler has to be called directly.
  onBlockMessageButton();
}

void SettingSecurityViewController::onCanBeSearchCheckBoxLabel() {
  if (!model_->loaded()) return;
  canBeSearchCheckBox->setChecked(!canBeSearchCheckBox->isChecked());
  onCanBeSearchButton();
}
