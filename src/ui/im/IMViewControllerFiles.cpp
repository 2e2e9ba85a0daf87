// Files into the one-to-one chat: the drop overlay and the sending of what was dropped, picked or
// pasted (ui/chat/ChatDroppedFiles.h); the file button is the chat base's (ui/chat/ChatFileButton.cpp).
#include <QFileDialog>

#include "ui/chat/IMDragView.h"
#include "ui/chat/IMTableView.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewFiles.h"

IMViewFiles::IMViewFiles(IMViewController& vc) : vc_(vc), dropped_(vc) {}

IMViewFiles::~IMViewFiles() = default;

void IMViewFiles::layoutViews() {
  dropped_.layoutDragView();
}

IMViewFiles& IMViewController::files() const {
  return *files_;
}

void IMViewController::onGlobalDragStart() {
  files_->dropped().onGlobalDragStart();
}

void IMViewController::onGlobalDragEnd() {
  files_->dropped().onGlobalDragEnd();
}

QFileDialog* IMViewFiles::openPanelForTesting() const {
  return vc_.openPanel;
}
