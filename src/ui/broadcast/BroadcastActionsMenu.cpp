// The broadcast view's message menu: its items by the row's state, their rules, and copy.
#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>

#include "core/foundation/MessageKinds.h"
#include "ui/broadcast/BroadcastActions.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/ChatMessageMenuItems.h"
#include "ui/chat/ChatMessageRules.h"

namespace {

int kindOf(const IMMessageUIModel& row) {
  return row.msgType;
}

}  // namespace

QMenu* BroadcastActions::menuForTesting() const {
  return menu_;
}

void BroadcastActions::createMenuAndShowByUImodel(const IMMessageUIModelPtr& row, IMTableCellView* cell,
                                                  const QString& selectText) {
  if (!row) return;
  auto* menu = new chatmenu::PopupMenu(&view_);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (QAction* item : createMenuItems(row, cell, selectText, menu)) menu->addAction(item);
  menu_ = menu;
  menu->popup(QCursor::pos());
}

QList<QAction*> BroadcastActions::createMenuItems(const IMMessageUIModelPtr& row, IMTableCellView* cell,
                                                  const QString& selectText, QObject* owner) {
  QList<QAction*> items;
  if (!row) return items;
  const ChatMessageSubject subject{row, nullptr};
  QPointer<BroadcastIMViewController> weakView(&view_);
  // The items carry the row itself: its index may change while the menu is open.
  if (checkModelCanCopy(*row)) {
    const QString text = selectText.isEmpty() ? row->text : selectText;
    items.append(chatmenu::item(broadcastactions::kCopyKey, subject, owner, &view_,
                                [text](QAction*) { BroadcastActions::copyMessage(text); }));
  }
  if (checkModelCanResend(*row)) {
    items.append(chatmenu::item(broadcastactions::kResendKey, subject, owner, &view_, [weakView](QAction* chosen) {
      if (weakView) weakView->actions().resendMessage(chatmenu::subjectOf(chosen).row);
    }));
  }
  if (checkModelCanDownload(*row)) {
    QPointer<IMTableCellView> weakCell(cell);
    items.append(
        chatmenu::item(broadcastactions::kDownloadKey, subject, owner, &view_, [weakView, weakCell](QAction* chosen) {
          if (!weakView) return;
          const IMMessageUIModelPtr chosenRow = chatmenu::subjectOf(chosen).row;
          const int index = weakView->actions().indexOf(chosenRow);
          if (index < 0) return;
          // A cell reused for another row meanwhile shows nothing of this one.
          IMTableCellView* shown = weakCell && weakView->rowOfCell(weakCell) == index ? weakCell.data() : nullptr;
          weakView->actions().saveAsFileByRow(index, shown);
        }));
  }
  items.append(chatmenu::item(broadcastactions::kDeleteForMeKey, subject, owner, &view_, [weakView](QAction* chosen) {
    if (weakView) weakView->actions().deleteMessage(chatmenu::subjectOf(chosen).row);
  }));
  return items;
}

bool BroadcastActions::checkModelCanCopy(const IMMessageUIModel& row) const {
  const int kind = kindOf(row);
  if (kind != MessageProtocol::kTypeText && kind != foundation::kTypePostCommented) return false;
  return !row.tag || !chatrules::readToDelete(*row.tag);
}

bool BroadcastActions::checkModelCanResend(const IMMessageUIModel& row) const {
  const auto record = std::dynamic_pointer_cast<BroadcastChat>(row.tag);
  if (!record) return false;
  if (record->checkChatIsExpired()) return true;
  const int status = record->sendStatus.value_or(0);
  switch (kindOf(row)) {
    case MessageProtocol::kTypeVideo:
      if (record->sender != view_.senderId || record->fromDevice.value_or(0) != 1) return false;
      if (status == 0) return !broadcastactions::calls().checkChatIsConverting(record);
      return status == broadcastactions::kFailedStatus;
    case MessageProtocol::kTypeFile:
      return status == broadcastactions::kFailedStatus;
    default:
      return false;
  }
}

bool BroadcastActions::checkModelCanDownload(const IMMessageUIModel& row) const {
  if (!row.tag || row.tag->checkChatIsExpired()) return false;
  switch (kindOf(row)) {
    case MessageProtocol::kTypeVideo: {
      const QString local = row.fileURL().isLocalFile() ? row.fileURL().toLocalFile() : QString();
      return !local.isEmpty() && QFileInfo(local).isFile();
    }
    case MessageProtocol::kTypeFile:
      return row.tag->sendStatus.value_or(0) != broadcastactions::kFailedStatus;
    case MessageProtocol::kTypeImage:
      return true;
    default:
      return false;
  }
}

void BroadcastActions::copyMessage(const QString& text) {
  if (text.isEmpty()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}
