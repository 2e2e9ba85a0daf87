// The file button of every chat's input bar: when the kind lets the panel open, an open panel for
// several files ("btn_send"); the files chosen go the kind's way of sending files.
#include <QFileDialog>
#include <QPointer>

#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatInput.h"
#include "ui/chat/ConversationSource.h"

void BaseMessageViewController::fileBtnAction() {
  ConversationSource* kind = source();
  if (!kind || !kind->filePanelMayOpen()) return;
  QPointer<BaseMessageViewController> weakSelf(this);
  chatinput::openFilePanel(this, openPanel, [weakSelf](const QList<QUrl>& urls) {
    if (!weakSelf || urls.isEmpty()) return;
    if (ConversationSource* chosenFor = weakSelf->source()) chosenFor->sendChosenFiles(urls);
  });
}
