/*
 * Builds a confirmation panel in its constructor and turns button clicks into two signals that
 * carry the tick state of three optional boxes. viewDidLoad makes the widgets and customUI then
 * fills them with texts, styles and connections, so the pointers are set before anything reads
 * them. setCheckButtonTitle later decides which boxes join the stack. A click on a box runs
 * through toggle, which applies the single choice and redraws the pictures. Confirm and cancel
 * read the boxes at the moment of the click and leave the closing to whoever receives the signal.
 */
#include "ui/dialogs/BVMessageConfirmViewController.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "ui/foundation/AttributedTitle.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

const QString kTextColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
constexpr int kTitleFontSize = 15;
constexpr int kCheckFontSize = 13;
constexpr int kButtonWidth = 108;
constexpr int kButtonHeight = 40;
constexpr int kCheckHeight = 28;
constexpr int kRedStyle = 0;
constexpr int kBorderedStyle = 1;
const char kOffImage[] = "icon_sign_radiobutton_off";
const char kOnImage[] = "icon_login_radiobutton_on";

}  // namespace

BVMessageConfirmViewController::BVMessageConfirmViewController(QWidget* parent) : QWidget(parent) {
  viewDidLoad();
}

BVMessageConfirmViewController::~BVMessageConfirmViewController() = default;

void BVMessageConfirmViewController::viewDidLoad() {
  setFixedWidth(kWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(16);

  tittleLabel = new QLabel(this);
  tittleLabel->setWordWrap(true);
  tittleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(tittleLabel);

  checkButtonStackView = new QWidget(this);
  stackLayout_ = new QVBoxLayout(checkButtonStackView);
  stackLayout_->setContentsMargins(0, 0, 0, 0);
  stackLayout_->setSpacing(6);
  layout->addWidget(checkButtonStackView);
  checkButton = makeCheckButton(&BVMessageConfirmViewController::onCheckButton);
  checkButton2 = makeCheckButton(&BVMessageConfirmViewController::onCheckButton2);
  checkButton3 = makeCheckButton(&BVMessageConfirmViewController::onCheckButton3);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(16);
  buttons->addStretch(1);
  downButton = new BVStyleButton(this);
  upButton = new BVStyleButton(this);
  // The row is filled in list order, so cancel comes first and confirm after it, behind the
  // stretch that pushes both to the far end.
  for (BVStyleButton* button : {downButton, upButton}) {
    button->initialize();
    button->setFixedSize(kButtonWidth, kButtonHeight);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  // Has to come last: customUI dereferences the label, both buttons and the three boxes.
  customUI();
}

CursorButton* BVMessageConfirmViewController::makeCheckButton(void (BVMessageConfirmViewController::*action)()) {
  // Made outside the stack: setCheckButtonTitle puts in the boxes that have a title.
  auto* button = new CursorButton(this);
  button->setCheckable(true);
  button->setFixedHeight(kCheckHeight);
  button->setIconSize(QSize(18, 18));
  // Hidden explicitly, so showing the panel does not bring the box up; placeCheckButton shows it
  // once it has a title.
  button->hide();
  connect(button, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
  return button;
}

void BVMessageConfirmViewController::customUI() {
  StyleUtil::styleLabel(tittleLabel, kTitleFontSize, kTextColor);
  tittleLabel->setText(foundation::localized(QStringLiteral("Delete selected messages ?")));
  downButton->setupStyle(kBorderedStyle, foundation::localized(foundation::textkey::kCancel));
  connect(downButton, &QPushButton::clicked, this, &BVMessageConfirmViewController::onDownButton);
  upButton->setupStyle(kRedStyle, foundation::localized(QStringLiteral("Delete")));
  connect(upButton, &QPushButton::clicked, this, &BVMessageConfirmViewController::onUpButton);
  // The font is set here, before any title: placeCheckButton copies button->font() into the
  // attributed title.
  for (CursorButton* button : {checkButton, checkButton2, checkButton3}) {
    QFont font = button->font();
    font.setPixelSize(kCheckFontSize);
    button->setFont(font);
    button->setChecked(false);
    showState(button);
  }
}

// Nothing is connected to the boxes' toggled signal, so code that changes a check state must call
// this afterwards or the old picture stays.
void BVMessageConfirmViewController::showState(CursorButton* button) {
  // The ticked box shows its alternate picture.
  button->setIcon(QIcon(
      QPixmap::fromImage(StyleUtil::getImageByName(QString::fromLatin1(button->isChecked() ? kOnImage : kOffImage)))));
}

void BVMessageConfirmViewController::placeCheckButton(CursorButton* button, const QString& title) {
  foundation::AttributedTitle attributed;
  attributed.text = title;
  attributed.foregroundColor = StyleUtil::colorWithHex(kTextColor);
  attributed.font = button->font();
  attributed.alignment = Qt::AlignLeft;
  button->setAttributedTitle(attributed);
  // removeWidget takes the box out of the layout without deleting it, so a later title can bring
  // it back. Its check state survives, which is why ticked() also tests for hidden.
  if (title.isEmpty()) {
    button->hide();
    stackLayout_->removeWidget(button);
    return;
  }
  // A second call with a title finds the box already stacked and only changes its text. The show()
  // is needed because makeCheckButton or an empty title hid the box explicitly.
  if (stackLayout_->indexOf(button) < 0) stackLayout_->addWidget(button);
  button->show();
}

void BVMessageConfirmViewController::setCheckButtonTitle(const QString& title, const QString& title2,
                                                         const QString& title3) {
  placeCheckButton(checkButton, title);
  placeCheckButton(checkButton2, title2);
  placeCheckButton(checkButton3, title3);
  // Boxes without a title have left the layout, so the count is the number of titled ones: ("A",
  // "", "") gives 1 and shows the stack, three empty titles give 0 and hide it together with its
  // spacing.
  checkButtonStackView->setVisible(stackLayout_->count() > 0);
  adjustSize();
}

void BVMessageConfirmViewController::setCheckButtonState(int state) {
  // Any value other than 1 unticks. setChecked emits no clicked signal, so toggle does not run and
  // the picture is refreshed here.
  checkButton->setChecked(state == 1);
  showState(checkButton);
}

// With single choice on and box 1 ticked, a click on box 2 arrives with 2 checked and clears 1 and
// 3. A click that unticks a box skips the loop, so having none ticked is allowed.
void BVMessageConfirmViewController::toggle(CursorButton* clicked) {
  // The click already flipped the clicked box.
  if (singleSelectMode_ && clicked->isChecked()) {
    for (CursorButton* other : {checkButton, checkButton2, checkButton3})
      if (other != clicked) other->setChecked(false);
  }
  for (CursorButton* button : {checkButton, checkButton2, checkButton3}) showState(button);
}

void BVMessageConfirmViewController::onCheckButton() {
  toggle(checkButton);
}

void BVMessageConfirmViewController::onCheckButton2() {
  toggle(checkButton2);
}

void BVMessageConfirmViewController::onCheckButton3() {
  toggle(checkButton3);
}

bool BVMessageConfirmViewController::ticked(const CursorButton* button) {
  // isHidden() rather than !isVisible(): a titled box still counts as ticked while the panel
  // around it is not on screen.
  return !button->isHidden() && button->isChecked();
}

void BVMessageConfirmViewController::onUpButton() {
  Q_EMIT bvMessgeConfirmVCPressUpButton(ticked(checkButton), ticked(checkButton2), ticked(checkButton3), this);
}

void BVMessageConfirmViewController::onDownButton() {
  Q_EMIT bvMessgeConfirmVCPressDownButton(ticked(checkButton), ticked(checkButton2), ticked(checkButton3), this);
}
