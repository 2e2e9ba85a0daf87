// Select mode of the chat views (the bar that confirms an action on the ticked messages) and the
// two delete confirmations the chat views ask before a deletion.
#include <QResizeEvent>

#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/dialogs/BVMessageConfirmViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// Keeps a bar along the view's bottom edge for acting on ticked messages, and opens a modal window
// that asks before a deletion. The bar is built once and then shown or hidden; its visibility is
// itself the state of select mode, and the callbacks, the mode and selectObjects are shared by its
// handlers. The delete dialog stores its callback first, closes its window on an answer and only
// then runs the callback. The single and group variants share one window and differ in titles,
// single selection and the type of the answer.
constexpr int kButtonWidth = 108;
constexpr int kButtonHeight = 40;
// The cancel button's centre stands this far left of the bar's centre; the confirm button
// starts this far right of the cancel button.
constexpr int kCancelCentreOffset = 74;
constexpr int kButtonGap = 40;
constexpr int kBorderedStyle = 1;
constexpr int kGradientStyle = 2;

// Gives an empty key for an unknown mode, which updateConfirmTitle takes as leave the title alone.
QString modeTitleKey(qint64 mode) {
  switch (mode) {
    case BaseMessageViewController::kSelectForward:
      return QStringLiteral("forward_btn");
    case BaseMessageViewController::kSelectDelete:
      return QStringLiteral("Delete");
    case BaseMessageViewController::kSelectCopy:
      return foundation::textkey::kCopy;
    case BaseMessageViewController::kSelectKanban:
    case BaseMessageViewController::kSelectPost:
      return QStringLiteral("btn_create");
    case BaseMessageViewController::kSelectAlbum:
      return foundation::textkey::kAdd;
    default:
      return {};
  }
}

}  // namespace

bool BaseMessageViewController::messageSelecting() const {
  // isHidden() looks at the bar itself, not its parents, so select mode still counts as on while
  // the whole chat view is off screen.
  return selectConfirmView && !selectConfirmView->isHidden();
}

void BaseMessageViewController::initSelectViewUI() {
  // Keeps a repeated call from building a second bar and connecting the buttons again.
  if (selectConfirmView) return;
  auto* bar = new foundation::LayerView(this);
  bar->setObjectName(QStringLiteral("selectConfirmView"));
  bar->setLayerBackgroundColor(palette::windowBackground());
  auto* line = new foundation::LayerView(bar);
  line->setLayerBackgroundColor(palette::separator());
  selectConfirmView = bar;
  selectConfirmTopLine = line;

  auto* cancel = new BVStyleButton(bar);
  cancel->initialize();
  cancel->setupStyle(kBorderedStyle, foundation::localized(foundation::textkey::kCancel));
  auto* confirm = new BVStyleButton(bar);
  confirm->initialize();
  confirm->setupStyle(kGradientStyle, foundation::localized(foundation::textkey::kSave));
  // Sizes are fixed here, so layoutSelectConfirmView only has to move the buttons.
  for (BVStyleButton* button : {cancel, confirm}) button->setFixedSize(kButtonWidth, kButtonHeight);
  connect(cancel, &QPushButton::clicked, this, [this] { onSelectCancelButton(); });
  connect(confirm, &QPushButton::clicked, this, [this] { onSelectConfirmButton(); });
  selectCancelButton = cancel;
  selectConfirmButton = confirm;
  // Hidden explicitly, because Qt would otherwise show the bar together with its parent, and
  // messageSelecting() would then report true.
  bar->hide();
  layoutSelectConfirmView();
}

void BaseMessageViewController::resizeEvent(QResizeEvent* event) {
  DNMRAlertBaseViewController::resizeEvent(event);
  // Rows measured at a passing width are measured again at the next resizeMessage.
  if (event->size().width() != event->oldSize().width()) tableBinding_.measuredAtWidth = -1;
  // A resize can come before the bar is built; the layout then returns at once.
  layoutSelectConfirmView();
  viewDidLayout();
}

void BaseMessageViewController::layoutSelectConfirmView() {
  if (!selectConfirmView) return;
  const int w = width();
  selectConfirmView->setGeometry(0, height() - kSelectConfirmViewHeight, w, kSelectConfirmViewHeight);
  selectConfirmTopLine->setGeometry(0, 0, w, 1);
  const int top = (kSelectConfirmViewHeight - kButtonHeight) / 2;
  // The two buttons stand as a pair around the middle. At width 600, cancel starts at 300 - 74 -
  // 54 = 172 and confirm at 172 + 108 + 40 = 320, ending at 428, so the pair is centred on 300.
  // The offset 74 is half of button width plus gap, so these constants have to change together.
  const int cancelLeft = w / 2 - kCancelCentreOffset - kButtonWidth / 2;
  selectCancelButton->move(cancelLeft, top);
  selectConfirmButton->move(cancelLeft + kButtonWidth + kButtonGap, top);
}

// Each call replaces both callbacks and the mode, even if the bar is already open. The confirm
// title is not touched here; updateConfirmTitle has to be called for it.
void BaseMessageViewController::showSelectConfirmView(std::function<void()> confirm, std::function<void()> cancel,
                                                      qint64 mode) {
  if (!selectConfirmView) initSelectViewUI();
  messageSelectMode = mode;
  selectConfirmBlock = std::move(confirm);
  selectCancelBlock = std::move(cancel);
  layoutSelectConfirmView();
  selectConfirmView->show();
  // Puts the bar above sibling widgets, such as those added after it was built.
  selectConfirmView->raise();
}

void BaseMessageViewController::hideSelectConfirmView() {
  if (selectConfirmView) selectConfirmView->hide();
  // Only the confirm callback is dropped. The cancel one must stay, because onSelectCancelButton
  // hides the bar first and calls it afterwards.
  selectConfirmBlock = nullptr;
}

// Shows the number of ticked messages, so it has to run after each change of selectObjects or of
// the mode: with three ticked, the mode's title is followed by a bracketed 3.
void BaseMessageViewController::updateConfirmTitle() {
  const QString key = modeTitleKey(messageSelectMode);
  if (key.isEmpty() || !selectConfirmButton) return;
  selectConfirmButton->setupTitle(
      foundation::withBracketed(foundation::localized(key), QString::number(selectObjects.size())));
}

void BaseMessageViewController::onSelectConfirmButton() {
  // With nothing ticked the press is ignored and the bar stays open. The bar is not closed after a
  // confirm either; that is left to the callback.
  if (selectObjects.isEmpty()) return;
  // A copy: the callback may end select mode, which drops the stored one.
  if (const std::function<void()> confirm = selectConfirmBlock) confirm();
}

// By the time the callback runs, the bar is hidden and the selection empty, so it cannot read the
// ticked messages any more.
void BaseMessageViewController::onSelectCancelButton() {
  hideSelectConfirmView();
  selectObjects.clear();
  // Called through a copy, since the callback may open the bar again and so replace the stored
  // function while it runs.
  if (const std::function<void()> cancel = selectCancelBlock) cancel();
}

// The result tells the caller whether the key was used: true if the bar was open and has been
// cancelled, false if the key is free for something else.
bool BaseMessageViewController::closeSelectConfirmViewByESC() {
  if (!messageSelecting()) return false;
  onSelectCancelButton();
  return true;
}

// ---- Delete confirmations ----

void BaseMessageViewController::showDeleteMessageConfirmWithCallback(std::function<void(bool)> callback,
                                                                     const QString& checkBoxTitle) {
  deleteMessageConfirmBlock = std::move(callback);
  // One dialog at a time. If one is already open, its button answers the callback just stored.
  if (deleteMessageConfirmWindowController) return;
  openDeleteMessageConfirm(checkBoxTitle, QString(), QString(), false);
}

void BaseMessageViewController::showGroupDeleteMessageConfirmWithCallback(std::function<void(int)> callback,
                                                                          bool canDeleteForEveryOne,
                                                                          bool canAdminDelete) {
  deleteGroupMessageConfirmBlock = std::move(callback);
  if (deleteMessageConfirmWindowController) return;
  // A choice the caller does not allow is passed as an empty title. The order of the titles fixes
  // the numbers returned later: 0 for me, 1 for everyone, 2 for admin.
  openDeleteMessageConfirm(
      foundation::localized(QStringLiteral("delete_for_me")),
      canDeleteForEveryOne ? foundation::localized(QStringLiteral("delete_for_everyone")) : QString(),
      canAdminDelete ? foundation::localized(QStringLiteral("Admin Delete")) : QString(), true);
}

void BaseMessageViewController::openDeleteMessageConfirm(const QString& title1, const QString& title2,
                                                         const QString& title3, bool singleSelect) {
  auto* window = new CustomTittleWindowController(QString(), this);
  auto* dialog = new BVMessageConfirmViewController;
  connect(dialog, &BVMessageConfirmViewController::bvMessgeConfirmVCPressUpButton, this,
          [this](bool box1, bool box2, bool box3, BVMessageConfirmViewController*) {
            bvMessgeConfirmVCPressUpButton(box1, box2, box3);
          });
  connect(dialog, &BVMessageConfirmViewController::bvMessgeConfirmVCPressDownButton, this,
          [this](bool, bool, bool, BVMessageConfirmViewController*) { bvMessgeConfirmVCPressDownButton(); });
  // Closed any other way (a window-closing key): as cancel, so that a later one can open.
  QPointer<CustomTittleWindowController> weakWindow(window);
  connect(window, &CustomTittleWindowController::didCloseWindow, this, [this, weakWindow] {
    // The comparison limits this to a window that is still the current one; after
    // closeDeleteMessageConfirmWindow has cleared the member, a close signal does nothing here.
    if (deleteMessageConfirmWindowController == weakWindow) bvMessgeConfirmVCPressDownButton();
  });
  // Set before the modal run, since the close handler and the check for an open dialog both rely
  // on it.
  deleteMessageConfirmWindowController = window;
  // Titles and selection mode are given before the dialog's size hint is read for the window
  // height.
  dialog->setCheckButtonTitle(title1, title2, title3);
  dialog->setCheckButtonState(1);
  dialog->setSingleSelectMode(singleSelect);
  window->closeButton()->hide();
  window->miniaturizeButton()->hide();
  window->zoomButton()->hide();
  // The window fits the dialog with the boxes it shows.
  window->setContentViewController(dialog);
  window->resize(BVMessageConfirmViewController::kWidth, shell::kTitleBarHeight + dialog->sizeHint().height());
  runModalForWindow(window, dialog, false);
}

void BaseMessageViewController::closeDeleteMessageConfirmWindow() {
  QPointer<CustomTittleWindowController> window = deleteMessageConfirmWindowController;
  // Cleared before the modal run ends, so a didCloseWindow raised by this closing is not taken for
  // a cancel.
  deleteMessageConfirmWindowController = nullptr;
  if (!window) return;
  runModalForWindow(window, nullptr, true);
  // Deleted later, because this can run inside a signal from the dialog or the window itself,
  // which must survive until the handler returns.
  window->deleteLater();
}

void BaseMessageViewController::bvMessgeConfirmVCPressUpButton(bool checkBox1, bool checkBox2, bool checkBox3) {
  // Closed before the callbacks run, so that a callback can open another confirmation.
  closeDeleteMessageConfirmWindow();
  // The callback is moved out of the member before the call, so it runs once and a new one stored
  // during the call is not lost.
  if (std::function<void(bool)> callback = std::exchange(deleteMessageConfirmBlock, nullptr)) callback(checkBox1);
  // The highest choice wins: boxes (false, true, false) give 1, the third box gives 2 whatever the
  // others say, and with neither the second nor the third the answer is 0.
  if (std::function<void(int)> callback = std::exchange(deleteGroupMessageConfirmBlock, nullptr))
    callback(checkBox3 ? 2 : checkBox2 ? 1 : 0);
}

void BaseMessageViewController::bvMessgeConfirmVCPressDownButton() {
  closeDeleteMessageConfirmWindow();
}
