#pragma once
// What a click on a part of a message cell of the group chat view does, and the answers cells
// get when drawing. Owned by the view; GUI thread only. Database reads (quoted messages,
// reactions, contacts) run off the GUI thread and come back while the view lives; answers a
// cell needs while it draws are kept and the table is drawn again once they arrive.
//
// GroupCellEvents.cpp        the quote jump (the bubble: ui/chat/ChatRowClicks.h)
// GroupCellEventsBody.cpp    the image or file icon (pictures: ui/chat/ChatRowClicks.h), the label under a file,
//                            the avatar, the sender's name, the reaction summary
// GroupCellEventsSelect.cpp  quick unsend, the selection box, questions
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/conversation/FileLabelClicks.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatCellClicks.h"

class GroupIMViewController;
class IMTableCellView;

namespace groupcells {

// Reason the contact window is opened with from a contact card and from an avatar.
inline constexpr int kContactInfoReasonCard = 4;
inline constexpr int kContactInfoReasonAvatar = 5;
// Bit of the group's member permissions: members may not start private chats.
inline constexpr qint64 kPrivateChatBarredBit = 32;
// Most reactions whose members a tooltip names.
inline constexpr int kMostTooltipNames = 10;
extern const QString kUserNotFoundKey;
extern const QString kPrivateChatDisabledKey;

// What the clicks ask of the transfers, the group sending manager and the chat base (opening a
// post a message names); tests record them.
struct Calls {
  // Cancels go to the group sending manager, downloads to the message hub's data handler.
  chatcells::Transfers transfers;
  // (text, group id, reaction payload).
  std::function<void(const QString& text, qint64 groupId, const QJsonObject& feedbackInfo)> sendMessageFeedbackInfo;
  std::function<void(const AlbumMediaPtr& media, const GroupInfoPtr& group)> userResendAlbumMedia;
  std::function<void(GroupIMViewController& vc, qint64 noteID)> openPostDetailVC;
};
// Empty fields keep the defaults; an empty struct restores them all.
void setCallsForTesting(Calls calls);
const Calls& calls();

}  // namespace groupcells

class GroupCellEvents {
 public:
  explicit GroupCellEvents(GroupIMViewController& view);

  // The cell's reports the view hands here (the others are the chat base's).
  void tableViewDidClickImageByCell(IMTableCellView* cell);
  void tableViewDidClickAvatarImageByCell(IMTableCellView* cell);
  void tableViewDidClickNameLabelByCell(IMTableCellView* cell);
  void tableViewDidClickFeedbackInfoView(IMTableCellView* cell);
  void tableViewDidClickSelectButton(IMTableCellView* cell);
  // A link under a file row (the step is the chat base's): resend, delete, or open or save.
  void clickFileLabel(conversation::FileLabelStep step, const IMMessageUIModelPtr& row, int index);
  // The quick-unsend button: asks first; once confirmed the row's message is deleted for everyone
  // (an album: its photos) and a text goes back into the input.
  void askQuickUnsend(const IMMessageUIModelPtr& row);

  // The cell's questions. The photo key: the group's entry for the member, else the contact's
  // (a contact not known yet is read off the GUI thread and the table drawn again).
  std::optional<QString> getPhotoKey(const QString& accountName);
  // Null when there is none (yet: the names are read off the GUI thread, then the table redraws).
  QString tableViewGetFeedbackInfoTooltip(int row);
  // The names of the members who reacted to `globalId` ("A, B"), null for none, for more than 10,
  // or while they are read; `summary` tells one state of the reactions from the next (the
  // record's reaction summary), so a changed summary is read again.
  QString getFeedbackTooltipByGlobalId(std::optional<qint64> globalId, const QString& summary);
  // Names shown for these accounts changed: the tooltips naming one of them name them anew.
  void namesChanged(const QSet<QString>& accounts);

  // Jumps to the message with `globalId` quoted by `from` (a text also looks for an album photo),
  // with the go-back bar when it applies.
  void jumpToQuotedMessage(const GroupChatPtr& from, qint64 globalId, bool fromText);

 private:
  // The row of the cell in the message table and its model; null when not one of its rows.
  IMMessageUIModelPtr rowOf(IMTableCellView* cell, int* rowIndex = nullptr) const;
  bool isOwn(const IMMessageUIModel& row) const;
  bool ownFromThisDevice(const IMMessageUIModel& row) const;
  void cancelTransfer(const IMMessageUIModelPtr& row);
  void openOrSaveFile(const IMMessageUIModelPtr& row);
  void showGoBackBar(const GroupChatPtr& from);
  void restoreQuote(const GroupChatPtr& record);
  void quickUnsend(const IMMessageUIModelPtr& row);
  QList<std::shared_ptr<MessageProtocol>> albumPhotos(const IMMessageUIModel& row) const;

  GroupIMViewController& vc_;
  // Tooltips by global id, each for the reaction summary it was read for (text null: none; while
  // `reading` the read for that summary runs).
  struct Tooltip {
    QString summary;
    QString text;
    bool reading = false;
    // Who the text names, in order.
    QStringList owners;
  };
  QString ownerNames(const QStringList& owners) const;
  QHash<qint64, Tooltip> tooltips_;
  // Contacts being read for their photo keys.
  QSet<QString> photoReads_;
  // Only the newest quote jump scrolls.
  quint64 jumpGeneration_ = 0;
};
