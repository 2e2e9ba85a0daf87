#pragma once
// Work of the group chat view built elsewhere: the view calls each hook at its moment; an unset
// hook is logged once per call and does nothing. Registered once at start on the GUI thread.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageUIModel.h"

class GroupChat;
class GroupIMViewController;

namespace grouplater {

using Step = std::function<void(GroupIMViewController&)>;
using Handler = std::function<void(GroupIMViewController&, const platform::Notification&)>;

struct Later {
  // View load: members' read times, pinned messages, the posts side list, the wallpaper, the
  // scheduled messages and the sticker observers.
  Step loadGroupRead;
  Step loadPinMessage;
  Step loadPostData;
  Step updateBGImageView;
  Step loadScheduleMessages;
  Step addStickerObserver;
  Step removeStickerObserver;
  // The posts side list shown or hidden for this view only.
  Step showPostListView;
  Step hidePostListView;
  // Appearance: the kanban dot.
  Step onBadgeUpdate;
  // The 0.5 s tick while shown.
  Step refreshTimer;
  // Pinned messages: a new pin record joins the pinned list; the pinned list reloads (true: on
  // the main queue after the current work).
  std::function<void(GroupIMViewController&, const std::shared_ptr<GroupChat>& pin)> addPinChat;
  std::function<void(GroupIMViewController&, bool dispatchToMainQueue)> pinTableViewReload;
  // Observers of the view's life, each handled by its own part.
  Handler groupReadUpdate;
  Handler groupTypingMsg;
  Handler reloadPosts;
  Handler postCreateOrEdit;
  Handler wallPaperChange;
  Handler openScreenShotByHotKey;
  Handler shortCutPressed;
  // The go-back-to-reply bar closes.
  Step hideGoBackReplyView;
  // Schedule mode switched (self-destruct mode turning on switches it off).
  std::function<void(GroupIMViewController&, bool on)> setScheduleMode;
  // Capability rules of the message menu, asked while a row's cell is filled; unset: NO.
  using RowRule = std::function<bool(GroupIMViewController&, const IMMessageUIModel&)>;
  RowRule canQuickUnsend;
  RowRule checkModelCanForward;
  RowRule canAddToKanban;
  RowRule canPostMessage;
  RowRule checkModelCanQuote;
  // Quotes the row's message in the input.
  std::function<void(GroupIMViewController&, const IMMessageUIModelPtr&)> quoteMessageByObject;
  // Width of the posts side list while it shows; unset: 0.
  std::function<double(GroupIMViewController&)> postListWidth;
  // The share link of the group: `done` gets the invitation text, or the empty text.
  std::function<void(GroupIMViewController&, std::function<void(const QString&)> done)> getGroupLink;
};

}  // namespace grouplater
