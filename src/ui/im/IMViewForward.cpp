/*
 * Runs select mode for forwarding and for copying as text. start() opens the confirm bar, hides
 * the input and ticks the clicked message; the ticked records live in the view's selectObjects,
 * which both confirm handlers read. A confirmed action ends in finish(), which clears that list,
 * so the records have to be used before it runs. The chooser and the forwarding entry come from
 * process-wide services, looked up at the moment they are needed.
 */
#include "ui/im/IMViewForward.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "ui/chat/ChatTranscript.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace {

const QString kCopiedKey = QStringLiteral("Copied to Clipboard");

// A function-local static is built on first use, so services can be registered whatever the order
// in which other files' globals are initialised.
imforward::Services& servicesSlot() {
  static imforward::Services services;
  return services;
}

}  // namespace

void IMViewForward::setServices(imforward::Services services) {
  servicesSlot() = std::move(services);
}

const imforward::Services& IMViewForward::services() {
  return servicesSlot();
}

IMViewForward& IMViewController::forward() {
  if (!forward_) forward_ = std::make_shared<IMViewForward>(*this);
  return *forward_;
}

void IMViewForward::forwardMessageByObject(const immenu::MenuModel& object) {
  start(kModeForward, object);
}

// An empty object never opens copy mode, whereas forward mode still opens for one, with nothing
// ticked, because canTick() refuses it.
void IMViewForward::multiCopyMessageByObject(const immenu::MenuModel& object) {
  if (object.isEmpty()) return;
  start(kModeCopy, object);
}

void IMViewForward::start(qint64 mode, const immenu::MenuModel& object) {
  // The bar keeps these callbacks while the user picks messages; the weak pointer turns them into
  // no-ops if the view is destroyed meanwhile.
  QPointer<IMViewController> weak(&vc_);
  auto confirm = [weak, mode] {
    if (!weak) return;
    if (mode == kModeForward)
      weak->forward().onForwardConfirm();
    else
      weak->forward().onCopyConfirm();
  };
  auto cancel = [weak] {
    if (weak) weak->forward().onCancel();
  };
  vc_.showSelectConfirmView(confirm, cancel, mode);
  vc_.quoteEdit().selectMessageViewOnCloseButton();
  setInputHidden(true);
  // Ticks from an earlier selection go first, so that the clicked message is the only one that can
  // be ticked when the mode opens.
  vc_.selectObjects.clear();
  // Copying has no age limit and needs only a record. Forwarding ticks the message only if
  // canTick() agrees; otherwise the mode stays open with nothing ticked and the user gets a toast.
  if (mode == kModeCopy) {
    if (const auto record = object.record()) vc_.selectObjects.append(record);
  } else if (canTick(object)) {
    vc_.selectObjects.append(object.record());
  } else if (IMViewCellClicks::services().showUnableToForwardToast) {
    IMViewCellClicks::services().showUnableToForwardToast(vc_);
  } else {
    DLogInfo("IMViewForward: no unable-to-forward toast registered");
  }
  // Rows and title are refreshed last, once the selection is settled.
  if (vc_.tableView()) vc_.tableView()->reloadData();
  vc_.updateConfirmTitle();
}

// An album photo is judged by its age alone. A row needs a record within kRetentionDays (30) and
// must not be a photo whose image is still unloaded; with no isPhotoWithoutImage rule registered,
// that last test is skipped.
bool IMViewForward::canTick(const immenu::MenuModel& object) const {
  if (object.photo) return object.photo->checkFileAliveByDays(kRetentionDays);
  if (!object.row || !object.row->tag) return false;
  if (!object.row->tag->checkFileAliveByDays(kRetentionDays)) return false;
  const auto& photoCheck = services().isPhotoWithoutImage;
  return !(object.row->item && photoCheck && photoCheck(*object.row->item));
}

void IMViewForward::onForwardConfirm() {
  const auto& show = services().showForwardChooseViewController;
  if (!show) {
    DLogInfo("IMViewForward: no forward chooser registered");
    return;
  }
  // The answer may come after the view is gone, hence the weak pointer. Without a chooser the
  // function has already returned, and select mode stays as it was.
  QPointer<IMViewController> weak(&vc_);
  show(vc_, true, true, [weak](const QList<ForwardModel::Target>& targets, bool showMessageSource) {
    if (!weak) return;
    if (const auto& forward = services().onForwardButton)
      forward(*weak, targets, showMessageSource, weak->selectObjects);
    else
      DLogInfo("IMViewForward: no forwarding entry registered");
    weak->forward().finish();
  });
}

void IMViewForward::onCopyConfirm() {
  // The text is built before finish() empties selectObjects.
  const QString text = copiedText(vc_.selectObjects);
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
  finish();
  showToast(foundation::localized(kCopiedKey), ToastTipView::iconTypeCheck());
}

// Unlike finish(), this leaves the confirm bar and selectObjects alone; start() empties the list
// before the next selection.
void IMViewForward::onCancel() {
  if (vc_.tableView()) vc_.tableView()->reloadData();
  setInputHidden(false);
}

void IMViewForward::finish() {
  vc_.hideSelectConfirmView();
  setInputHidden(false);
  vc_.selectObjects.clear();
  if (vc_.tableView()) vc_.tableView()->reloadData();
}

void IMViewForward::setInputHidden(bool hidden) {
  if (vc_.textContentView) vc_.textContentView->setHidden(hidden);
  if (vc_.toolbarContentView) vc_.toolbarContentView->setHidden(hidden);
}

// The name set in editDisplayName wins over displayName: with "Mum" and "Anna" the line says
// "Mum", and with an empty editDisplayName it says "Anna". The peer is compared before the
// logged-in account, and an unknown sender gives an empty name.
QString IMViewForward::senderName(const QString& sender) const {
  const ContactPtr peer = vc_.roomInfo ? vc_.roomInfo->ownContact : nullptr;
  if (peer && sender == peer->accountName)
    return peer->editDisplayName.isEmpty() ? peer->displayName : peer->editDisplayName;
  if (sender == LoginManager::instance().loginAccountName()) return LoginManager::instance().loginDisplayName();
  return QStringLiteral("");
}

QString IMViewForward::copiedText(const QList<std::shared_ptr<MessageProtocol>>& objects) const {
  return chattranscript::copiedText(objects, [this](const QString& sender) { return senderName(sender); });
}

void IMViewForward::showToast(const QString& text, const QString& iconType) {
  vc_.showToast(text, iconType);
}
