// The broadcast view's message menu: built by the shared builder from the list's source, the
// rules of its rows, and copy.
#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "core/foundation/MessageKinds.h"
#include "ui/broadcast/BroadcastActions.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/chat/ChatMessageMenuBuilder.h"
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
  // The request matches the one createMenuItems builds, so the popped-up menu and the item list
  // start from the same input. A null row has returned before this, leaving menu_ as it was.
  menu_ = chatmenu::popUpMenu(*view_.source(), chatmenu::MenuRequest{{row, nullptr}, selectText, cell});
}

QList<QAction*> BroadcastActions::createMenuItems(const IMMessageUIModelPtr& row, IMTableCellView* cell,
                                                  const QString& selectText, QObject* owner) {
  if (!row) return {};
  return chatmenu::buildMenuItems(*view_.source(), chatmenu::MenuRequest{{row, nullptr}, selectText, cell}, owner);
}

// Only the two kinds tested here can be copied. A row without a record still can be, while a
// record that chatrules::readToDelete reports cannot.
bool BroadcastActions::checkModelCanCopy(const IMMessageUIModel& row) const {
  const int kind = kindOf(row);
  if (kind != MessageProtocol::kTypeText && kind != foundation::kTypePostCommented) return false;
  return !row.tag || !chatrules::readToDelete(*row.tag);
}

bool BroadcastActions::checkModelCanResend(const IMMessageUIModel& row) const {
  // The cast gives null both for a row without a record and for a record of another type, and
  // neither can be resent.
  const auto record = std::dynamic_pointer_cast<BroadcastChat>(row.tag);
  if (!record) return false;
  // Expiry is tested before kind and status, so an expired text row can be resent although the
  // switch below would refuse it.
  if (record->checkChatIsExpired()) return true;
  const int status = record->sendStatus.value_or(0);
  switch (kindOf(row)) {
    case MessageProtocol::kTypeVideo:
      // A missing fromDevice counts as 0 and so refuses the video.
      if (record->sender != view_.senderId || record->fromDevice.value_or(0) != 1) return false;
      // A missing status also lands here as 0. Status 0 depends on the conversion question, 404
      // allows the resend and any other value refuses it.
      if (status == 0) return !broadcastactions::calls().checkChatIsConverting(record);
      return status == broadcastactions::kFailedStatus;
    case MessageProtocol::kTypeFile:
      return status == broadcastactions::kFailedStatus;
    default:
      return false;
  }
}

bool BroadcastActions::checkModelCanDownload(const IMMessageUIModel& row) const {
  // Expiry works the opposite way to resend: it rules out a download for every kind.
  if (!row.tag || row.tag->checkChatIsExpired()) return false;
  switch (kindOf(row)) {
    case MessageProtocol::kTypeVideo: {
      // A URL that is not local becomes an empty path, so a video qualifies only while its file
      // exists on disk; a folder at that path does not count.
      const QString local = row.fileURL().isLocalFile() ? row.fileURL().toLocalFile() : QString();
      return !local.isEmpty() && QFileInfo(local).isFile();
    }
    case MessageProtocol::kTypeFile:
      // A missing status counts as 0 and passes; only 404 is refused.
      return row.tag->sendStatus.value_or(0) != broadcastactions::kFailedStatus;
    case MessageProtocol::kTypeImage:
      return true;
    default:
      return false;
  }
}

void BroadcastActions::copyMessage(const QString& text) {
  chatmenu::copyText(text);
}
