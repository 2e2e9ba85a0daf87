#pragma once
// Work of the group chat view built elsewhere: the view calls each hook at its moment; an unset
// hook is logged once per call and does nothing. Registered once at start on the GUI thread.
#include <QByteArray>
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
#include "ui/chat/ChatEmojiRequest.h"
#include "ui/chat/ChatRowItems.h"
#include "ui/forward/ChooseContactData.h"

class GroupChat;
class GroupInfo;
class MessageProtocol;
class NoteMessageInfo;
class GroupIMViewController;

namespace grouplater {

using Step = std::function<void(GroupIMViewController&)>;
using Handler = std::function<void(GroupIMViewController&, const platform::Notification&)>;

struct Later {
  // View load: the scheduled messages.
  Step loadScheduleMessages;
  // The typed text (untrimmed) scheduled (the mode itself is the compose bar's,
  // ui/chat/ChatScheduleMode.h).
  std::function<void(GroupIMViewController&, const QString& text)> sendScheduleTextMessage;
  // A sticker sent to the group (clearText: the input finishes as sent).
  std::function<void(GroupIMViewController&, const imrowitems::RowSticker& sticker, bool clearText)> sendSticker;
  // Whether a member has read past a server time (the group's read record); unset: NO.
  std::function<bool(GroupIMViewController&, const QString& accountName, std::optional<double> time)>
      checkThisUserReadOverThisTime;
  // Hot keys' later work: the in-chat search (true: among members); Esc first asks the base's
  // layers (message information, selection bar, in-chat search: false when one of them took the
  // press).
  std::function<void(GroupIMViewController&, bool showMember)> showSearchView;
  std::function<bool(GroupIMViewController&)> closeBaseLayersByESC;
  // The share link of the group: `done` gets the invitation text, or the empty text.
  std::function<void(GroupIMViewController&, std::function<void(const QString&)> done)> getGroupLink;

  // ---- Cell events and reactions ----
  // The group's conference room by its room id text; the note id of a notice's note event
  // (none: none).
  std::function<void(GroupIMViewController&, const QString& roomId)> loadConferenceCallRoom;
  std::function<std::optional<qint64>(const NoteMessageInfo& info)> noteIDOfNoteMessageInfo;
  // The reaction picker's emoji window: the cached catalogue (nullopt when none), its download
  // (completion on any thread), the recent emoji (nullopt when none), the window's content for a
  // request (null when none can be made) and reloading its recent emoji before it shows.
  std::function<void(GroupIMViewController&, std::function<void(const std::optional<cells::CatalogueEmojiList>&)>)>
      getEmojiJsonInfoWithCompletion;
  std::function<void(GroupIMViewController&, std::function<void(bool)>)> downloadEmojiJsonInfoWithCompletion;
  std::function<std::optional<cells::CatalogueEmojiList>(GroupIMViewController&)> getRecentUsedEmoji;
  std::function<QWidget*(GroupIMViewController&, const chatemoji::EmojiCollectionRequest&)>
      makeEmojiCollectionViewController;
  std::function<void(GroupIMViewController&, QWidget* emojiCollectionViewController)> reloadRecentViewController;

  // ---- Group menu, wallpaper, dropped files ----
  // The anonymous group's invitation link sent to the targets the user chose.
  std::function<void(GroupIMViewController&, const std::shared_ptr<GroupInfo>& group,
                     const QList<choose::Entry>& targets)>
      sendGroupLinkToSelectedContacts;
  // The report window's content for a target (here the group: isGroup true, its id), made once
  // per view; the window takes it over. Null: no window opens.
  std::function<QWidget*(GroupIMViewController&, bool isGroup, qint64 targetID)> illegalReportViewController;
  // Whether the room's kanban has activity the user has not seen; unset: NO.
  std::function<bool(GroupIMViewController&, const QString& roomId)> haveNewActivityKanbanByRoomID;
  // Schedule mode's senders of dropped, picked and pasted files: a video, a picture (with a GIF's
  // data so it keeps its animation; empty for a still picture), a file with its original name.
  std::function<void(GroupIMViewController&, const QUrl& url)> sendScheduleVideoMessage;
  std::function<void(GroupIMViewController&, const QImage& image, const QByteArray& gifData)> sendSchedulePhotoMessage;
  std::function<void(GroupIMViewController&, const QUrl& url, const QString& oriFileName)> sendScheduleFileMessage;
  // A GIF picked on the GIF page in schedule mode, by its key.
  std::function<void(GroupIMViewController&, const QString& gifKey)> sendScheduleGIF;
  // The header's scheduled count clicked: the group's scheduled-message list.
  Step showScheduleListVC;
  // Windows of later work closed with the view's others: the scheduled-message list, the date
  // picker, the reminder window.
  Step closeScheduleListVC;
  Step closeDatePickVC;
  Step closeReminderVC;
};

}  // namespace grouplater
