// The broadcast list's answers to the message menu's builder: its rows' rules, and actions that
// carry the row itself (its index may change while the menu is open).
#include <QPointer>

#include "ui/broadcast/BroadcastActions.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastSource.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/ChatMessageMenuBuilder.h"
#include "ui/chat/ChatMessageMenuItems.h"

using chatmenu::Entry;

bool BroadcastSource::menuAllows(Entry entry, const chatmenu::MenuRequest& request) {
  const IMMessageUIModelPtr& row = request.subject.row;
  if (!row) return false;
  BroadcastActions& actions = view_.actions();
  switch (entry) {
    case Entry::Copy:
      return actions.checkModelCanCopy(*row);
    case Entry::Resend:
      return actions.checkModelCanResend(*row);
    case Entry::Download:
      return actions.checkModelCanDownload(*row);
    case Entry::DeleteForMe:
      return true;
    default:
      return false;
  }
}

std::function<void(QAction*)> BroadcastSource::menuAction(Entry entry, const chatmenu::MenuRequest& request) {
  QPointer<BroadcastIMViewController> weakView(&view_);
  switch (entry) {
    case Entry::Copy:
      return [](QAction* chosen) { BroadcastActions::copyMessage(chosen->data().toString()); };
    case Entry::Resend:
      return [weakView](QAction* chosen) {
        if (weakView) weakView->actions().resendMessage(chatmenu::subjectOf(chosen).row);
      };
    case Entry::Download: {
      QPointer<IMTableCellView> weakCell(request.cell);
      return [weakView, weakCell](QAction* chosen) {
        if (!weakView) return;
        const int index = static_cast<int>(weakView->messages.indexOf(chatmenu::subjectOf(chosen).row));
        if (index < 0) return;
        // A cell reused for another row meanwhile shows nothing of this one.
        IMTableCellView* shown = weakCell && weakView->rowOfCell(weakCell) == index ? weakCell.data() : nullptr;
        weakView->actions().saveAsFileByRow(index, shown);
      };
    }
    case Entry::DeleteForMe:
      return [weakView](QAction* chosen) {
        if (weakView) weakView->actions().deleteMessage(chatmenu::subjectOf(chosen).row);
      };
    default:
      return {};
  }
}
