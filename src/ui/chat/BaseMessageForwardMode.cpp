#include "ui/chat/BaseMessageForwardMode.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include "core/foundation/BundleEx.h"
#include "ui/cells/IMMessagePhotoItem.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatCellClicks.h"
#include "ui/chat/ChatMessageSubject.h"
#include "ui/chat/ChatTranscript.h"
#include "ui/foundation/ToastTipView.h"

namespace {

const QString kCopiedKey = QStringLiteral("Copied to Clipboard");

// Select mode ends: the source gives the input back (the ticks emptied first when asked).
void endMode(BaseMessageViewController& view, bool emptySelection) {
  if (ConversationSource* kind = view.source()) {
    kind->forwardModeEnded(emptySelection);
    return;
  }
  if (emptySelection) view.selectObjects.clear();
  view.reloadMessageTable();
}

// The bar shows in `mode` with nothing ticked; cancelling gives the input back.
void openMode(BaseMessageViewController& view, qint64 mode, std::function<void()> confirm) {
  QPointer<BaseMessageViewController> weakView(&view);
  view.showSelectConfirmView(
      std::move(confirm),
      [weakView] {
        if (weakView) endMode(*weakView, false);
      },
      mode);
  if (ConversationSource* kind = view.source()) kind->forwardModeOpening();
  view.selectObjects.clear();
}

void forwardConfirmed(BaseMessageViewController& view) {
  QPointer<BaseMessageViewController> weakView(&view);
  // The safe box is offered as a target, and the choice to show where the messages came from.
  view.showForwardChooseViewControllerWithSBContact(
      true, true, [weakView](const QList<choose::Entry>& targets, bool showMessageSource) {
        if (!weakView) return;
        BaseMessageViewController& chat = *weakView;
        QList<forwarding::Message> messages;
        for (const auto& record : chat.selectObjects) messages.append(forwarding::Message(record));
        chat.onForwardButton(targets, showMessageSource, messages);
        chat.hideSelectConfirmView();
        endMode(chat, true);
      });
}

void copyConfirmed(BaseMessageViewController& view) {
  const QString text = chatforward::copiedText(view, view.selectObjects);
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
  view.hideSelectConfirmView();
  endMode(view, true);
  view.showToast(foundation::localized(kCopiedKey), ToastTipView::iconTypeCheck());
}

}  // namespace

namespace chatforward {

bool mayForward(const ChatMessageSubject& subject) {
  const std::shared_ptr<MessageProtocol> record = subject.record();
  if (!record || !record->checkFileAliveByDays(chatcells::kFileAliveDays)) return false;
  // A photo row is forwarded from its loaded picture.
  const auto* photo =
      subject.row && subject.row->item ? dynamic_cast<const IMMessagePhotoItem*>(subject.row->item.get()) : nullptr;
  return !photo || photo->hasPicture();
}

void showUnableToForwardToast(BaseMessageViewController& view) {
  view.showToast(foundation::localized(chatcells::kUnableToForwardKey), ToastTipView::iconTypeInfo());
}

QString copiedText(BaseMessageViewController& view, const QList<std::shared_ptr<MessageProtocol>>& objects) {
  ConversationSource* kind = view.source();
  return chattranscript::copiedText(
      objects, [kind](const QString& sender) { return kind ? kind->copiedSenderName(sender) : QString(); });
}

}  // namespace chatforward

void BaseMessageViewController::forwardMessageByObject(const ChatMessageSubject& subject) {
  if (subject.isEmpty()) return;
  QPointer<BaseMessageViewController> weakView(this);
  openMode(*this, kSelectForward, [weakView] {
    if (weakView) forwardConfirmed(*weakView);
  });
  // Select mode stays open when the message is refused: the user may tick others.
  if (chatforward::mayForward(subject))
    selectObjects.append(subject.record());
  else
    chatforward::showUnableToForwardToast(*this);
  reloadMessageTable();
  updateConfirmTitle();
}

void BaseMessageViewController::multiCopyMessageByObject(const ChatMessageSubject& subject) {
  const std::shared_ptr<MessageProtocol> record = subject.record();
  if (!record) return;
  QPointer<BaseMessageViewController> weakView(this);
  openMode(*this, kSelectCopy, [weakView] {
    if (weakView) copyConfirmed(*weakView);
  });
  // No retention check: the texts are copied, not the files.
  selectObjects.append(record);
  reloadMessageTable();
  updateConfirmTitle();
}
