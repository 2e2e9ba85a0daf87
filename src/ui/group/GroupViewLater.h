#pragma once
// Work of the group chat view built elsewhere: the view calls each hook at its moment; an unset
// hook is logged once per call and does nothing. Registered once at start on the GUI thread.
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatMessageSubject.h"
#include "ui/chat/ChatRowItems.h"

class GroupChat;
class GroupIMViewController;

namespace grouplater {

using Step = std::function<void(GroupIMViewController&)>;
using Handler = std::function<void(GroupIMViewController&, const platform::Notification&)>;

struct Later {
  // View load: members' read times, the posts side list, the wallpaper and the scheduled
  // messages.
  Step loadGroupRead;
  Step loadPostData;
  Step updateBGImageView;
  Step loadScheduleMessages;
  // The posts side list shown or hidden for this view only.
  Step showPostListView;
  Step hidePostListView;
  // Appearance: the kanban dot.
  Step onBadgeUpdate;
  // Observers of the view's life, each handled by its own part.
  Handler groupReadUpdate;
  Handler reloadPosts;
  Handler postCreateOrEdit;
  Handler wallPaperChange;
  // The go-back-to-reply bar closes.
  Step hideGoBackReplyView;
  // Dropped, picked and pasted files (no images from the file panel or a paste).
  std::function<void(GroupIMViewController&, const QList<QUrl>& urls, const QList<QImage>& images)>
      checkFileTypeAndSendURLs;
  // Schedule mode: whether it is on, switching it (self-destruct mode turning on switches it off),
  // and the typed text (untrimmed) scheduled.
  std::function<bool(GroupIMViewController&)> scheduleMode;
  std::function<void(GroupIMViewController&, bool on)> setScheduleMode;
  std::function<void(GroupIMViewController&, const QString& text)> sendScheduleTextMessage;
  // Sticker suggestions: the whole input text to search, the strip's stickers per row, its
  // highlight changed, a suggestion picked (none: the strip just closes).
  std::function<void(GroupIMViewController&, const QString& text)> updateTextToStickerSuggest;
  std::function<int(GroupIMViewController&)> stickerRecommendItemNumPerRow;
  Step stickerRecommendHighlightChanged;
  std::function<void(GroupIMViewController&, const std::optional<imrowitems::RowSticker>& sticker)> selectSticker;
  // The sticker picker's page, 441 x 440, calling `onSelectSticker` with a chosen sticker (null:
  // no picker opens), and a sticker sent to the group (clearText: the input finishes as sent).
  std::function<QWidget*(GroupIMViewController&, std::function<void(const imrowitems::RowSticker&)> onSelectSticker)>
      stickerSetPageViewController;
  std::function<void(GroupIMViewController&, const imrowitems::RowSticker& sticker, bool clearText)> sendSticker;
  // The sticker servicer has stickers the user has not seen; unset: NO.
  std::function<bool(GroupIMViewController&)> haveNewSticker;
  // Whether a member has read past a server time (the group's read record); unset: NO.
  std::function<bool(GroupIMViewController&, const QString& accountName, std::optional<double> time)>
      checkThisUserReadOverThisTime;
  // Hot keys' later work: the group settings, the in-chat search (true: among members), the
  // chat's kanban; Esc first asks the base's layers (message information, selection bar, in-chat
  // search: false when one of them took the press) and then the sticker suggestions (true when
  // they were shown and now hide).
  Step onMenuGroupAdminButton;
  std::function<void(GroupIMViewController&, bool showMember)> showSearchView;
  Step onHeadViewKanbanButton;
  std::function<bool(GroupIMViewController&)> closeBaseLayersByESC;
  std::function<bool(GroupIMViewController&)> hideStickerSuggestView;
  // Width of the posts side list while it shows; unset: 0.
  std::function<double(GroupIMViewController&)> postListWidth;
  // The share link of the group: `done` gets the invitation text, or the empty text.
  std::function<void(GroupIMViewController&, std::function<void(const QString&)> done)> getGroupLink;

  // ---- Message menu, rules and operations ----
  // What the message menu hands to later work, given the message (a row, or an album photo):
  // keeping it in the safe box, saving its sticker as the user's own, reminders about it, posts
  // and albums made with it, and the kanban card's selection (select mode 3). A rule left unset
  // answers NO (its item is not offered).
  using SubjectRule = std::function<bool(GroupIMViewController&, const ChatMessageSubject&)>;
  using SubjectAction = std::function<void(GroupIMViewController&, const ChatMessageSubject&)>;
  SubjectRule canKeepMessage;
  SubjectAction keepMessageByChat;
  SubjectAction onSaveCustomStickerMenu;
  SubjectAction remindOthers;
  SubjectAction remindMe;
  SubjectAction addChatToPost;
  SubjectAction addChatToAlbum;
  SubjectAction passMessageToKanban;
};

}  // namespace grouplater
