// The one-to-one chat's answers for files sent into it: the one-to-one sending manager, or in
// schedule mode the scheduled-message senders; a blocked peer is asked to be unblocked first.
#include "core/filetransfer/MediaUploadObject.h"
#include "core/rooms/Contact.h"
#include "ui/chat/ChatDroppedFiles.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewControllerFilesPlan.h"
#include "ui/im/IMViewFiles.h"
#include "ui/im/OneToOneSource.h"

// Nothing comes back without a peer or with a blocked one; for the blocked one the unblock step is
// started, and this request is not taken up again here afterwards.
std::optional<ConversationSource::FileSends> OneToOneSource::frameFileSends() {
  const std::shared_ptr<Contact> peer = view_.peerContact();
  if (!peer) return std::nullopt;
  if (peer->isBlock) {
    view_.onUnBlockButton();
    return std::nullopt;
  }
  // The senders below hold their own copy of the account name, so a send made later still goes to
  // the peer this answer was built for.
  const QString account = peer->accountName;
  FileSends out;
  out.scheduled = chatschedule::isOn(view_);
  chatfiles::Sends& sends = out.sends;
  sends.sendVideo = [account](const QUrl& url) { imfiles::sender().sendVideo(url, account); };
  sends.sendFile = [account](const QUrl& url) { imfiles::sender().sendFile(url, account); };
  sends.sendMediaObjects = [account](const QList<filetransfer::MediaUploadObjectPtr>& objects) {
    imfiles::sender().sendMediaObjects(objects, account, false);
  };
  const iminput::Services& s = IMViewController::inputServices();
  // The schedule senders are filled in whether or not schedule mode is on; out.scheduled records
  // the mode as it was at this call.
  chatfiles::setScheduleSends(sends, view_, s.sendScheduleVideoMessage, s.sendSchedulePhotoMessage,
                              s.sendScheduleFileMessage);
  return out;
}

// An unknown peer does not keep the panel shut, although frameFileSends offers no senders for it.
bool OneToOneSource::filePanelMayOpen() {
  const std::shared_ptr<Contact> peer = view_.peerContact();
  if (!peer || !peer->isBlock) return true;
  view_.onUnBlockButton();
  return false;
}

void OneToOneSource::sendChosenFiles(const QList<QUrl>& urls) {
  view_.files().checkFileTypeAndSendURLs(urls, {});
}
