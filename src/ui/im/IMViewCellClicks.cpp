/*
 * Supports clicks on the chat's message rows: it finds the row behind a cell, supplies replaceable
 * services and jumps to quoted messages. registry() keeps one set of services for the whole
 * process; fillDefaultTransfers and showGoBackBar fill its gaps both at first use and in
 * setServices, so the jump can call showGoBackReplyView without testing it. jumpToQuotedMessage
 * reads the quoted record on the global queue, then returns to the main queue to scroll and to
 * show the bar that leads back.
 */
#include "ui/im/IMViewCellClicks.h"

#include <QFileInfo>
#include <QMenu>
#include <QTimer>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/ChatGoBackReplyBar.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/foundation/FileLaunch.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace {

// The go-back bar sits right on the input bar (on the quote bar while that shows), left of the posts
// list, and follows both.
void showGoBackBar(IMViewController& vc, std::function<void()> back) {
  chatgoback::showGoBackReplyView(
      vc,
      [](const BaseMessageViewController& base) {
        // The cast holds because showGoBackBar passes its own IMViewController as the base.
        auto& view = const_cast<IMViewController&>(static_cast<const IMViewController&>(base));
        const int postWidth = view.postListWidth();
        // The bar's lower edge rests on what standOn returns. With a view 900 wide, a posts list
        // of 300 and a bottom of 600, the bar is 600 wide and starts at 600 minus its height. A
        // list wider than the view gives width 0, not a negative one.
        const int bottom = chatgoback::standOn(view, view.quoteEdit().selectMessageView(), view.inputBarFrame().top());
        return QRect(0, bottom - chatgoback::kBarHeight, std::max(0, view.width() - postWidth), chatgoback::kBarHeight);
      },
      std::move(back), {vc.toolbarContentView, vc.quoteEdit().selectMessageView()});
}

// The system services a test does not replace.
void fillDefaultTransfers(imcellclicks::Transfers& t) {
  // Only empty entries are filled, so a replacement that sets some of them keeps its own.
  if (!t.userCancelUploadChat)
    t.userCancelUploadChat = [](const std::shared_ptr<MessageProtocol>& r) {
      PersistentIMManager::instance().userCancelUploadChat(r);
    };
  if (!t.userCancelDownloadChat)
    t.userCancelDownloadChat = [](const std::shared_ptr<MessageProtocol>& r) {
      PersistentIMManager::instance().userCancelDownloadChat(r);
    };
  chatcells::fillHubDownloads(t);
  if (!t.openFile) t.openFile = [](const QString& path) { filelaunch::openOrReveal(path, &chatsave::revealFile); };
  chatcells::fillCommonTransfers(t);
}

imcellclicks::Services& registry() {
  // Built once, on the first call; later replacements are assigned into the same object, so
  // references to it see the new entries.
  static imcellclicks::Services services = [] {
    imcellclicks::Services made;
    fillDefaultTransfers(made.transfers);
    made.showGoBackReplyView = showGoBackBar;
    return made;
  }();
  return services;
}

}  // namespace

IMViewCellClicks::IMViewCellClicks(IMViewController& vc) : vc_(vc) {}

IMViewCellClicks::~IMViewCellClicks() {
  // The pointer is null if the menu has already been destroyed, and deleting null does nothing.
  delete menu_.data();
}

void IMViewCellClicks::setServices(imcellclicks::Services services) {
  // Gaps are filled before the move, so the registry does not hold the set half filled. An entry
  // left empty returns to the default, not to what an earlier call had set.
  fillDefaultTransfers(services.transfers);
  if (!services.showGoBackReplyView) services.showGoBackReplyView = showGoBackBar;
  registry() = std::move(services);
}

const imcellclicks::Services& IMViewCellClicks::services() {
  return registry();
}

void imcellclicks::hideGoBackBar(IMViewController& vc) {
  chatgoback::hideGoBackReplyView(vc);
  // The optional step runs after the bar has been hidden.
  if (const IMViewController::Step& told = IMViewController::later().hideGoBackReplyView) told(vc);
}

// ---- Shared steps ----

IMMessageUIModelPtr IMViewCellClicks::rowOf(IMTableCellView* cell, int* rowIndex) const {
  // Without a cell or a table rowIndex is left untouched, so callers must initialise it.
  if (!cell || !vc_.tableView()) return nullptr;
  const int row = vc_.tableView()->rowForView(cell);
  if (rowIndex) *rowIndex = row;
  // The range is checked after rowIndex is written: a caller can receive a negative or too large
  // row together with a null result.
  if (row < 0 || row >= vc_.messages.size()) return nullptr;
  return vc_.messages.at(row);
}

imcellclicks::ItemValues IMViewCellClicks::itemValues(const IMMessageUIModel& row) const {
  // A replacement answers alone; the row's own values below are then not consulted.
  if (services().itemValues) return services().itemValues(vc_, row);
  imcellclicks::ItemValues values;
  // What the row itself says of the item's values.
  if (row.msgType == Chat::kTypeVoice) values.voiceFileUrl = row.fileURL();
  return values;
}

bool IMViewCellClicks::ownFromThisDevice(const IMMessageUIModel& row) const {
  return chatrowclicks::ownFromThisDevice(vc_, row);
}

void IMViewCellClicks::postNormalAlert(const QVariant& message) {
  chatcells::postNormalAlert(message);
}

void IMViewCellClicks::reloadMessageTable() {
  if (vc_.tableView()) vc_.tableView()->setDataSource(&vc_);
}

RichText IMViewCellClicks::expiredFileAlertText() {
  return chatcells::expiredFileAlertText();
}

// ---- Jumps to quoted messages ----

void IMViewCellClicks::jumpToQuotedMessage(const ChatPtr& from, qint64 globalId, bool fromText) {
  QPointer<IMViewController> weakView(&vc_);
  // Read here, before the hop, so the background lookup does not touch the view.
  const QString account = vc_.senderId;
  platform::DispatchQueue::global()->async([weakView, this, from, globalId, fromText, account] {
    const chatcells::Quoted found = chatcells::readQuoted(globalId, fromText, false, account);
    const std::shared_ptr<MessageProtocol> quoted = found.record;
    // Looked for among the photos (a text whose message is gone).
    const bool photo = found.photo || (!quoted && fromText);
    platform::DispatchQueue::main()->async([weakView, this, from, quoted, photo] {
      // Tested before anything reached through this is used, since the view may have closed during
      // the read.
      if (!weakView) return;
      // From a sticker, a message no longer stored: nothing.
      if (!quoted && !photo) return;
      const imcellclicks::Services& s = services();
      const auto showBack = [&] {
        QPointer<IMViewController> view(&vc_);
        // Going back scrolls to the message the jump started from and then removes the bar, whose
        // purpose is spent.
        s.showGoBackReplyView(vc_, [view, from] {
          if (!view) return;
          view->scrollToChat(from, false);
          imcellclicks::hideGoBackBar(*view);
        });
      };
      // With the quote bar open the bar is not shown for a message; a photo shows it anyway.
      const bool quoteBarShown = !imcellclicks::actions().selectMessageViewFrame(vc_).isNull();
      // Bar and scroll are decided apart. A stored message with the quote bar open is scrolled to
      // without a bar, while a photo without a record gets the bar but no scroll.
      if (photo || !quoteBarShown) showBack();
      if (quoted) vc_.scrollToChat(quoted, true);
    });
  });
}
