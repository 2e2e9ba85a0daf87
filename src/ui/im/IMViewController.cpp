// Construction and release of the one-to-one chat view.
#include "ui/im/IMViewController.h"

#include <QResizeEvent>
#include <QTimer>

#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "ui/cells/IMMessageVoiceRecordItem.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewFiles.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/im/IMViewPins.h"
#include "ui/im/IMViewQuoteEdit.h"
#include "ui/im/IMViewReactions.h"

IMViewController::IMViewController(QWidget* parent) : BaseMessageViewController(parent) {
  // Made before buildViews, because cellClicks() and pins() dereference these pointers without a
  // check.
  cellClicks_ = std::make_unique<IMViewCellClicks>(*this);
  pins_ = std::make_unique<IMViewPins>(*this);
  buildViews();
  // The voice row being played shows its countdown and moving sound mark.
  connect(this, &BaseMessageViewController::voicePlayerProgress, this, [this](qint64 id, double at, double length) {
    // Looks the row up in the list as it is at each report, so rows may come and go during
    // playback.
    IMMessageVoiceRecordItem::showPlayerProgress(messages, id, at, length);
  });
  connect(this, &BaseMessageViewController::voicePlayerStopped, this,
          [this] { IMMessageVoiceRecordItem::showPlayerStopped(messages); });
}

IMViewController::~IMViewController() {
  DLogDebug("%@ imviewcontroller dealloc", peerContact() ? peerContact()->accountName : QString());
  removeStickerObserver();
  auto& center = platform::NotificationCenter::defaultCenter();
  // The notification center outlives the view, so a token left registered could call into a
  // destroyed object.
  for (const Token token : loadTokens_ + appearTokens_) center.removeObserver(token);
  loadTokens_.clear();
  appearTokens_.clear();
  removeMessageObservers();
  // The table is detached before the rows are cleared, so it cannot ask for rows while the view is
  // being taken apart.
  if (tableView_) tableView_->setDataSource(nullptr);
  messages.clear();
  // Comes last because peerContact, used for the log line above, reads the room.
  roomInfo.reset();
}

std::shared_ptr<Contact> IMViewController::peerContact() const {
  return roomInfo ? roomInfo->ownContact : nullptr;
}
