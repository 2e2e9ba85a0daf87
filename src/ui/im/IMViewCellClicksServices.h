#pragma once
// What clicks on the one-to-one chat view's message cells take from work built later: the values
// of the bubble items that work builds (voice, video, photo, sticker, contact card, post and
// kanban items), the bot actions of big pictures, the read panel, the
// go-back-to-reply bar (the view's own unless replaced) and the toasts; and the system services a click hands over
// (opening a file or a page, downloads, cancelling transfers, free disk space), which tests replace. Registered once at
// start on the GUI thread with IMViewCellClicks::setServices. Until a later-work service is set its click is logged and
// nothing happens; the system services work unset.
#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatCellClicks.h"
#include "ui/chat/ChatRowClicks.h"

class Contact;
class IMMessageUIModel;
class IMViewController;
class MessageProtocol;

namespace imcellclicks {

// Interface-text keys and notifications of the clicks (shared with the group view).
using chatcells::kFileExpiredSubtitleKey;
using chatcells::kFileExpiredTitleKey;
using chatcells::kPopupNormalAlertNotification;
using chatcells::kSelectGalleryItemNotification;
using chatcells::kSelectLimitKey;
using chatcells::kStorageAlertKey;
using chatcells::kVideoDownloadProgressNotification;
extern const QString kCancelUploadKey;
extern const QString kDeleteKey;
extern const QString kResendKey;
// Reasons the contact card is opened with.
inline constexpr int kContactInfoReasonCard = 4;
inline constexpr int kContactInfoReasonAvatar = 8;
using chatcells::kMaxSelectForCardOrPost;
using chatcells::kVideoDiskReserve;

// The values a row's bubble item holds for its clicks (the chat views share them).
using ItemValues = chatrowclicks::ItemValues;

// Cancelling and starting transfers; the defaults are the sending manager's and the hub's (a
// file that would run a program is shown in its folder, as chatsave::revealFile does).
using Transfers = chatcells::Transfers;

struct Services {
  std::function<ItemValues(IMViewController& vc, const IMMessageUIModel& row)> itemValues;
  // A big picture's tap action (a dictionary of a bot).
  std::function<void(IMViewController& vc, const QJsonObject& action)> onBotAction;
  // The read and reaction panel of a message, and whether a message offers it.
  std::function<bool(IMViewController& vc, const IMMessageUIModel& row)> canInfoMessage;
  std::function<void(IMViewController& vc, const std::shared_ptr<MessageProtocol>& record)> showMessageInfo;
  // The go-back-to-reply bar; its button runs `back` (unset: the view's own bar above the input).
  std::function<void(IMViewController& vc, std::function<void()> back)> showGoBackReplyView;
  Transfers transfers;
};

// What a click hands on to the view's other message actions: deleting and resending, saving,
// quick unsend, the reaction picker, the select bar's title, the quote bar, the select rules and
// opening a post a message names.
// The view's own operations by default; tests watch the hand-over by replacing them.
struct Actions {
  std::function<void(IMViewController&, const IMMessageUIModelPtr&)> resendMessageByObject;
  std::function<void(IMViewController&, int row, bool forAll)> deleteMessageByRow;
  std::function<void(IMViewController&, const QList<std::shared_ptr<MessageProtocol>>& items, bool forAll)>
      deleteMessageByDatas;
  std::function<void(IMViewController&, const IMMessageUIModelPtr&)> openFolderByObject;
  std::function<void(IMViewController&, const IMMessageUIModelPtr&)> saveAsFileByObject;
  std::function<void(IMViewController&, const IMMessageUIModelPtr&)> quickUnsendByObject;
  std::function<void(IMViewController&, int value)> showFeedbackSelectView;
  std::function<void(IMViewController&)> updateConfirmTitle;
  std::function<QRect(IMViewController&)> selectMessageViewFrame;
  std::function<bool(IMViewController&, const IMMessageUIModelPtr&)> checkModelCanForward;
  std::function<bool(IMViewController&, const IMMessageUIModelPtr&)> canAddToKanban;
  std::function<bool(IMViewController&, const IMMessageUIModelPtr&)> canPostMessage;
  std::function<void(IMViewController&, qint64 noteID)> openPostDetailVC;
};
// Closes the view's go-back bar and tells the later work's hideGoBackReplyView hook, when set.
void hideGoBackBar(IMViewController& vc);

// The given fields replace the view's operations; empty ones keep them. An empty struct goes back.
void setActionsForTesting(Actions actions);
const Actions& actions();

}  // namespace imcellclicks
