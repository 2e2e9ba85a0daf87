// What a broadcast list decides for the shared message table: its cells, its menu, and the links
// under a file row (a file is opened only once it was saved).
#include "ui/broadcast/BroadcastActions.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastSource.h"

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
  switch (step) {
    case conversation::FileLabelStep::Resend:
      view_.actions().resendMessageByRow(index);
      return;
    case conversation::FileLabelStep::Delete:
      view_.actions().deleteMessageByRow(index);
      return;
    case conversation::FileLabelStep::Open:
      if (!row->saveAsFileURL().isEmpty()) view_.actions().openFolderByRow(index);
      return;
    case conversation::FileLabelStep::None:
      return;
  }
}
