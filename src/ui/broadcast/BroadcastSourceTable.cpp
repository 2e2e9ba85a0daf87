// What a broadcast list decides for the shared message table: its cells, its menu, and the links
// under a file row (a file is opened only once it was saved).
#include "ui/broadcast/BroadcastActions.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastSource.h"
#include "ui/chat/ChatFileLabel.h"

chattable::Plan BroadcastSource::tablePlan() const {
  chattable::Plan plan;
  plan.cells = cells::ChatViewKind::Broadcast;
  return plan;
}

void BroadcastSource::openRowMenu(const IMMessageUIModelPtr& row, IMTableCellView* cell, const QString& selected,
                                  bool /*bubble*/) {
  view_.actions().createMenuAndShowByUImodel(row, cell, selected);
}

void BroadcastSource::clickFileLabel(conversation::FileLabelStep step, const IMMessageUIModelPtr& row, int index) {
  chattable::runFileLabelStep(
      step, [&] { view_.actions().resendMessageByRow(index); }, [&] { view_.actions().deleteMessageByRow(index); },
      [&] {
        // A file is opened only once it was saved.
        if (!row->saveAsFileURL().isEmpty()) view_.actions().openFolderByRow(index);
      });
}
