// Files into the one-to-one chat: the drop overlay and the sending of what was dropped, picked or
// pasted (ui/chat/ChatDroppedFiles.h), and the file button's open panel.
#include <QFileDialog>

#include "core/rooms/Contact.h"
#include "ui/chat/ChatInput.h"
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

// ---- The file button ----

void IMViewFiles::fileBtnAction() {
  const std::shared_ptr<Contact> peer = vc_.peerContact();
  if (peer && peer->isBlock) {
    vc_.onUnBlockButton();
    return;
  }
  QPointer<IMViewController> weakSelf(&vc_);
  chatinput::openFilePanel(&vc_, openPanel_, [weakSelf](const QList<QUrl>& urls) {
    if (weakSelf) weakSelf->files().checkFileTypeAndSendURLs(urls, {});
  });
}

QFileDialog* IMViewFiles::openPanelForTesting() const {
  return openPanel_;
}
