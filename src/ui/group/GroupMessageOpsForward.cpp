// Forwarding and multi-copy in the group chat view: both open the base's selection with the
// chosen message ticked. Forwarding hands the ticked messages to the forward chooser and then to
// the base's forwarding; multi-copy puts them on the clipboard as one transcript.
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "ui/cells/IMMessagePhotoItem.h"
#include "ui/chat/ChatTranscript.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/group/GroupMessageOps.h"

namespace {

const QString kCopiedKey = QStringLiteral("Copied to Clipboard");
const QString kRetentionToastKey = QStringLiteral("The retention period has expired, and forwarding is not possible.");

}  // namespace

bool GroupMessageOps::canTickForForward(const ChatMessageSubject& subject) const {
  const std::shared_ptr<MessageProtocol> record = subject.record();
  if (!record || !record->checkFileAliveByDays(kRetentionDays)) return false;
  // A photo row is forwarded from its loaded picture.
  const auto* photo =
      subject.row && subject.row->item ? dynamic_cast<const IMMessagePhotoItem*>(subject.row->item.get()) : nullptr;
  return !photo || photo->hasPicture();
}

void GroupMessageOps::forwardMessageByObject(const ChatMessageSubject& subject) {
  if (subject.isEmpty()) return;
  QPointer<GroupIMViewController> weakView(&vc_);
  vc_.messageMenu().beginSelectMode(
      BaseMessageViewController::kSelectForward,
      [weakView] {
        if (weakView) weakView->messageOps().onForwardConfirm();
      },
      [weakView] {
        if (weakView) weakView->messageMenu().endSelectMode(false);
      });
  if (canTickForForward(subject)) {
    vc_.selectObjects.append(subject.record());
  } else {
    vc_.showToast(foundation::localized(kRetentionToastKey), ToastTipView::iconTypeInfo());
  }
  vc_.reloadMessageTable();
  vc_.updateConfirmTitle();
}

void GroupMessageOps::onForwardConfirm() {
  QPointer<GroupIMViewController> weakView(&vc_);
  // The safe box is offered as a target, and the choice to show where the messages came from.
  vc_.showForwardChooseViewControllerWithSBContact(
      true, true, [weakView](const QList<choose::Entry>& targets, bool showMessageSource) {
        if (!weakView) return;
        GroupIMViewController& vc = *weakView;
        QList<forwarding::Message> messages;
        for (const auto& record : vc.selectObjects) messages.append(forwarding::Message(record));
        vc.onForwardButton(targets, showMessageSource, messages);
        vc.hideSelectConfirmView();
        vc.messageMenu().endSelectMode(true);
      });
}

void GroupMessageOps::multiCopyMessageByObject(const IMMessageUIModelPtr& model) {
  if (!model || !model->tag) return;
  QPointer<GroupIMViewController> weakView(&vc_);
  vc_.messageMenu().beginSelectMode(
      BaseMessageViewController::kSelectCopy,
      [weakView] {
        if (weakView) weakView->messageOps().onCopyConfirm();
      },
      [weakView] {
        if (weakView) weakView->messageMenu().endSelectMode(false);
      });
  // No retention check: the texts are copied, not the files.
  vc_.selectObjects.append(model->tag);
  vc_.reloadMessageTable();
  vc_.updateConfirmTitle();
}

void GroupMessageOps::onCopyConfirm() {
  const QString text = copiedText(vc_.selectObjects);
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
  vc_.hideSelectConfirmView();
  vc_.messageMenu().endSelectMode(true);
  vc_.showToast(foundation::localized(kCopiedKey), ToastTipView::iconTypeCheck());
}

QString GroupMessageOps::copiedText(const Records& objects) const {
  Records records;
  for (const auto& object : objects)
    if (object && !std::dynamic_pointer_cast<AlbumMedia>(object)) records.append(object);
  return chattranscript::copiedText(records, [this](const QString& sender) { return senderName(sender); });
}

QString GroupMessageOps::senderName(const QString& sender) const {
  if (!vc_.roomInfo_) return QString();
  for (const ContactPtr& member : vc_.roomInfo_->getMemberUsers()) {
    if (!member || member->accountName != sender) continue;
    return member->editDisplayName.isEmpty() ? member->displayName : member->editDisplayName;
  }
  // A member who has left the group: no name.
  return QString();
}
