#pragma once
// What one kind of conversation decides for the chat view every kind shares: which records it
// reads, how their rows are built, what the message menu allows, how a message is sent, which
// header and input tools show. Each chat view (one-to-one, group, broadcast list) chooses the
// source of its kind; the shared parts ask the source, never the view's class.
//
// Each area of the shared view adds its operations under its own heading below.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "core/conversation/ConversationKind.h"
#include "core/conversation/FileLabelClicks.h"
#include "core/conversation/LiveDecisions.h"
#include "core/conversation/Paging.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatFilesPlan.h"
#include "ui/chat/ChatFramePlan.h"
#include "ui/chat/ChatHeadMenu.h"
#include "ui/chat/ChatPostList.h"
#include "ui/chat/ChatReactionKind.h"
#include "ui/chat/ChatTablePlan.h"
#include "ui/chat/ChatWallpaper.h"
#include "ui/foundation/IMTextView.h"

class AlbumMedia;
class BaseMessageViewController;
class Contact;
class CustomTittleWindowController;
class IMDateTipView;
class IMTableCellView;
class IMTableView;
class MessageProtocol;
class QAction;
class QImage;
class QKeyEvent;
class QWidget;
namespace chatmenu {
enum class Entry;
struct MenuRequest;
}  // namespace chatmenu
namespace chatcells {
struct Transfers;
}
namespace cells {
enum class CellKind;
}
namespace chatrowclicks {
struct ItemValues;
}
namespace chatlive {
struct BatchFlags;
}
namespace imrowitems {
struct RowSticker;
}
namespace platform {
class DispatchQueue;
}

class ConversationSource {
 public:
  virtual ~ConversationSource() = default;
  virtual conversation::Kind kind() const = 0;
  bool isGroupKind() const { return conversation::isGroupKind(kind()); }

  // ---- Records and pages ----
  // The view's rows, oldest first; a row's tag is its record.
  virtual QList<IMMessageUIModelPtr>& pageRows() = 0;
  // The table the rows show in: the view's.
  virtual IMTableView& pageTable();
  // A reader over a copy of the conversation as it is now; null without one. GUI thread.
  virtual std::shared_ptr<const conversation::RecordReader> recordReader() { return nullptr; }
  // A copy of a shown record to read pages from (the read may fill in its server time); null
  // for a record of another kind.
  virtual conversation::RecordPtr copyToRead(const MessageProtocol& shown) { return nullptr; }
  // The records' rows, sorted, without records already shown and records that make no row.
  virtual QList<IMMessageUIModelPtr> rowsOfRecords(const conversation::Records& records) { return {}; }
  // Whether a row's record is one of the conversation's own (pages read from those only).
  virtual bool ownsRecord(const MessageProtocol& record) const { return false; }
  // The first unread record came in place of the newest page: the view jumps there when shown.
  virtual void firstUnreadCame(const conversation::RecordPtr& record) {}
  // A row above the whole history dated `date` (the personal hideout's welcome tip); null: none.
  virtual IMMessageUIModelPtr historyStartRow(double date) { return nullptr; }
  // Before the newest page is read.
  virtual void willReadNewest() {}
  // The height the row at `index` takes in the table: its cell kind's, in the view.
  virtual double pageRowHeight(const IMMessageUIModel& row, int index);
  // The date tip over the first visible row.
  virtual IMDateTipView* pageDateTip();
  // Reads the album record of an album photo off the GUI thread; null when there is none.
  virtual std::function<conversation::RecordPtr()> albumReaderOf(const QString& albumId) { return {}; }
  // Step two of a jump: the record (of the conversation's own kind) comes to the middle.
  virtual void jumpToRecord(const conversation::RecordPtr& record, bool animated) {}
  // Whether moves of the table update the go-down button and read the pages at its ends yet: a
  // kind with pages waits for its first showing, so the first layout reads none.
  virtual bool followsScrolling() const { return true; }
  // Whether every showing places the go-down button again and hides it (else only the first).
  bool goDownResetsOnShowing() const { return tablePlan().goDownResetsOnShowing; }
  // The go-down button took the user down: the kind's go-back-to-reply bar closes.
  virtual void wentDown() {}
  // The message table's facts for the kind (ui/chat/ChatTablePlan.h); the table reads them once.
  virtual chattable::Plan tablePlan() const { return {}; }
  // Whether every photo of the album row is among `ticked` (an album without photos is).
  virtual bool albumFullyTicked(const IMMessageUIModel& /*row*/,
                                const QList<std::shared_ptr<MessageProtocol>>& /*ticked*/) {
    return true;
  }
  // The global id of the record whose row flashes once when bound; none: no row flashes.
  virtual std::optional<qint64> flashedGlobalId() { return std::nullopt; }
  // The flash of `globalId` played: it does not play again.
  virtual void flashPlayed(qint64 /*globalId*/) {}
  // Whether rows[index] is the lowest row the kind lets the user unsend quickly.
  virtual bool lowestQuickUnsend(const QList<IMMessageUIModelPtr>& /*rows*/, int /*index*/) { return false; }
  // Whether the row may be ticked in the forward (0), kanban (3) or post (4) select mode.
  virtual bool rowTickable(qint64 /*selectMode*/, const IMMessageUIModelPtr& /*row*/) { return false; }
  // The room or group whose records quotes are looked up in.
  virtual std::optional<qint64> quoteRoomId() { return std::nullopt; }

  // ---- Live updates ----
  // The records of a batch notification of the engine when it is this conversation's; else none.
  virtual QVariantList liveBatchOf(const QVariantMap& userInfo) { return {}; }
  // The state a changed record of the conversation's own kind is in.
  virtual conversation::Change changeOfRecord(const MessageProtocol& record) { return conversation::Change::Refresh; }
  // The new row of a record whose state changed, in place of `shown`; null: the row stays.
  virtual IMMessageUIModelPtr rebuiltRow(conversation::Change change, const conversation::RecordPtr& record,
                                         const IMMessageUIModel& shown) {
    return nullptr;
  }
  // A refreshed row takes the kind's fields of its record (files, videos, calls).
  virtual void patchRefreshedRow(IMMessageUIModel& row, const conversation::RecordPtr& record,
                                 chatlive::BatchFlags& flags) {}
  // One photo of an album changed: the album's row follows.
  virtual void albumPhotoChanged(QList<IMMessageUIModelPtr>& rows, const std::shared_ptr<AlbumMedia>& photo,
                                 chatlive::BatchFlags& flags) {}
  // A received album record's photos go to its shown row.
  virtual void albumPhotosArrived(IMMessageUIModel& row, const conversation::RecordPtr& record) {}
  // The record's row goes in at its sorted place, in place of the row it had; its index in the
  // rows, -1 when the record makes no row.
  virtual qsizetype addRecordRow(const conversation::RecordPtr& /*record*/) { return -1; }
  // A pin came: the pinned list takes it; reloadLivePins shows the list again.
  virtual void addLivePin(const conversation::RecordPtr& pin) {}
  virtual void reloadLivePins() {}
  // A record of the conversation was received (a group notes its last message time).
  virtual void recordArrived(const MessageProtocol& record) {}
  // Received records are about to go in.
  virtual void willTakeReceived() {}
  // What the gallery's reload notice names: the conversation.
  virtual QVariant gallerySubject() { return {}; }

  // ---- Message menu ----
  // Whether the message allows the menu's entry: the capability table's rule with this kind's
  // facts, or the kind's own rule.
  virtual bool menuAllows(chatmenu::Entry entry, const chatmenu::MenuRequest& request) = 0;
  // What choosing the entry does, given the chosen item; empty for an entry holding a submenu.
  virtual std::function<void(QAction*)> menuAction(chatmenu::Entry entry, const chatmenu::MenuRequest& request) = 0;
  // The widget the menu opens over (the view); its items do nothing once it is gone.
  virtual QWidget* menuOwner();

  // ---- Clicks on rows ----
  // What the row's bubble item holds for its click (ui/chat/ChatRowClicks.h).
  virtual chatrowclicks::ItemValues clickItemValues(const IMMessageUIModel& row) = 0;
  // The kind's managers for cancelling, downloading and opening the files of its records.
  virtual const chatcells::Transfers& clickTransfers() = 0;
  virtual void clickContactCard(const std::shared_ptr<Contact>& contact) = 0;
  // A photo row: the conversation's gallery at the row's record.
  virtual void clickGallery(const IMMessageUIModel& row) = 0;
  // A sticker message: its set opens in the compose bar's sticker window (ChatStickerWindow::tapStickerMessage).
  virtual void clickSticker(const std::shared_ptr<MessageProtocol>& record);
  // What only kinds with quotes, posts, calls and kanban boards answer; nothing elsewhere.
  virtual void clickQuote(const std::shared_ptr<MessageProtocol>& /*from*/, qint64 /*globalId*/, bool /*fromText*/) {}
  virtual void clickPost(qint64 /*noteID*/) {}
  virtual void clickCall() {}
  // The room whose board a kanban card notice opens; none: no board to open.
  virtual std::optional<QString> clickKanbanRoom() { return std::nullopt; }
  virtual void clickKanbanBoard() {}
  // A right click on the row (`bubble`: on its bubble; `cell`: the cell showing it, or null):
  // the row's message menu with the selected text.
  virtual void openRowMenu(const IMMessageUIModelPtr& /*row*/, IMTableCellView* /*cell*/, const QString& /*selected*/,
                           bool /*bubble*/) {}
  // A double click outside the row's controls: its message is quoted when the kind allows.
  virtual void clickQuoteRow(const IMMessageUIModelPtr& /*row*/) {}
  // No reaction button at all in this conversation (a bot's chat).
  virtual bool reactionsBarred() { return false; }
  // The reaction button of a row with a record: the picker opens for its message.
  virtual void clickReactionButton(const IMMessageUIModelPtr& /*row*/) {}
  // The quick-unsend button of the row.
  virtual void clickQuickUnsend(const IMMessageUIModelPtr& /*row*/) {}
  // A link under the file row at `index` of the table: resend, delete or open the file.
  virtual void clickFileLabel(conversation::FileLabelStep /*step*/, const IMMessageUIModelPtr& /*row*/, int /*index*/) {
  }

  // ---- Compose bar ----
  // What the one compose bar (ui/chat/ChatComposeBar.h) asks of the kind; the defaults are a bar
  // that sends nothing. The bar holds the input's rules; the kind answers its send path.
  using ComposeCommand = IMTextViewEditDelegate::Command;
  // Sends what the input holds: the send button, Return, or a release of the button's drag.
  virtual void composeSend() {}
  // Whether the drag's release sends what the input holds (its text size goes either way).
  virtual bool composeSendsOnRelease(const QString& /*text*/) const { return true; }
  // Up on an empty input: the user's last own message is opened for editing.
  virtual void composeEditLastMessage() {}
  // Keys the kind decides before the shared key table; nullopt leaves the key to the table.
  virtual std::optional<bool> composeOwnCommand(ComposeCommand /*command*/, const QKeyEvent& /*event*/) {
    return std::nullopt;
  }
  // What the kind's input does with edits and drafts, as data; the three questions below read it.
  struct ComposePlan {
    // Edits pass the length limit and the calculator (false: every edit goes in as typed).
    bool checksEdits = true;
    // The typed text is kept as the conversation's draft.
    bool keepsDraft = false;
    // A restored draft counts as typed: its change is followed like the user's (the typing
    // notice, the idle save armed).
    bool restoresDraftAsTyping = false;
  };
  virtual ComposePlan composePlan() const { return {}; }
  bool composeChecksEdits() const { return composePlan().checksEdits; }
  // A file or a picture on the clipboard pasted into the input: true when the kind took it (the
  // text view then pastes nothing); false lets the text view paste what it can.
  virtual bool composePasteFile(const QUrl& /*file*/) { return false; }
  virtual bool composePasteImage(const QImage& /*image*/) { return false; }
  // The user changed the text (after the input's height followed): the peers hear of the typing.
  virtual void composeTyped() {}
  bool composeKeepsDraft() const { return composePlan().keepsDraft; }
  // The draft as the conversation's row keeps it (core/conversation/Drafts.h); none without a
  // conversation.
  virtual std::optional<QString> composeDraftColumn() const { return std::nullopt; }
  // `column`, the stored form of `text`, becomes the draft: the shown row takes it with its save
  // time, and a copy is stored and synchronised (ui/chat/ChatDraft.h).
  virtual void composeSaveDraft(const QString& /*column*/, const QString& /*text*/) {}
  // Reading the stored draft back: `read` runs off the GUI thread, `take` on it puts what was read
  // on the shown row and answers its column (none once another conversation is shown).
  struct ComposeDraftRead {
    std::function<void()> read;
    std::function<std::optional<QString>()> take;
  };
  virtual std::optional<ComposeDraftRead> composeDraftRead() { return std::nullopt; }
  bool composeRestoresDraftAsTyping() const { return composePlan().restoresDraftAsTyping; }
  // The caret moved: the kind's suggestions look at the text.
  virtual void composeSelectionChanged() {}
  // The kind's own input area height for a text height; none: the shared rule
  // (chatinput::inputAreaHeight).
  virtual std::optional<double> composeInputAreaHeight(double /*textHeight*/) const { return std::nullopt; }
  // The input area changed height: the bars over it follow.
  virtual void composeInputAreaMoved() {}
  // The views are placed again (the send button's track changed height).
  virtual void composeRelayout() {}
  // Where the sticker-suggestion strip stands: just above the tool bar, and on the kind's bar
  // over the input while it shows (the quote or edit bar); it gives way to a list the user opened
  // over the input (a group's mention list). Null: none.
  virtual QWidget* composeSuggestionToolbar() { return nullptr; }
  virtual QWidget* composeBarOverInput() { return nullptr; }
  virtual QWidget* composeListOverInput() { return nullptr; }
  // Whether the user may send here now; false has told the user why (a group's speaking limit).
  virtual bool composeMaySend() { return true; }
  // A captured picture the user kept goes to the conversation.
  virtual void composeSendPicture(const QImage& /*image*/) {}
  // The file panel the hot keys open (the sticker key opens the bar's sticker window).
  virtual void composeOpenFiles() {}
  // The bar's sticker and GIF window: a sticker or a GIF chosen there goes to the conversation
  // (scheduled while the kind's schedule mode is on); the window opened over the view, or went.
  virtual void composeSendSticker(const imrowitems::RowSticker& /*sticker*/) {}
  virtual void composeSendGIF(const QString& /*gifId*/) {}
  virtual void composeStickerWindowShown() {}
  virtual void composeStickerWindowGone() {}
  // The burn-time choice switches burn mode on (a time other than 0) or off.
  virtual void composeSetBurnMode(bool /*on*/) {}
  // A new record of the kind for the local notice of a changed burn time, with the kind's own
  // fields (its room, its envelope times) set; null without a room.
  virtual std::shared_ptr<MessageProtocol> composeBurnNotice(double /*now*/) { return nullptr; }
  // The queue the notice is stored on: a kind that stores its burn time on a queue of its own
  // stores the notice after it; null: the shared background queue.
  virtual std::shared_ptr<platform::DispatchQueue> composeBurnQueue() { return nullptr; }

  // ---- Frame: header, layout, reading, files and windows ----
  // Which tools the input bar has, how they are drawn, how the view's clock ticks.
  virtual chatframe::FramePlan framePlan() const = 0;
  // The header's settings menu, its rows in display order with the checks of the moment applied.
  virtual QList<chathead::Entry> headMenuEntries() { return {}; }
  // Whether the hot keys reach the view (a broadcast list takes none); the in-chat search they
  // open (on the members, or on the messages) and the chat's settings.
  bool frameTakesHotKeys() const { return framePlan().takesHotKeys; }
  virtual void frameOpenSearch(bool /*onMembers*/) {}
  virtual void frameOpenSettings() {}
  // The kind's own views, made once with the view: those under the message table (made before
  // it), and the rest (made after the table and its date tip).
  virtual void buildViewsUnderTable() {}
  virtual void buildViewsOverTable() {}
  // The kinds of cell the message table makes for this kind's rows: every kind.
  virtual QList<cells::CellKind> tableCellKinds() const;
  // The table was set up when the view loaded: the kind's colours, fonts or data source.
  virtual void tableConfigured() {}
  // The view's own views are placed again for its size.
  virtual void layoutFrame() {}
  // The window the view is in was resized, or became the active one.
  virtual void ownWindowResized() {}
  virtual void windowActivated() {}
  // The view was hidden (the base has kept the input as the draft by then).
  virtual void viewHidden() {}
  // A window closed: true when it was one the kind opened (it is forgotten then).
  virtual bool kindWindowClosed(CustomTittleWindowController* /*window*/) { return false; }
  // Where files dropped, picked or pasted into the chat go: the kind's sends, and whether they
  // are scheduled instead. None sends nothing (no conversation, or the user was asked first, as
  // to unblock the peer). Read when the sending starts.
  struct FileSends {
    chatfiles::Sends sends;
    bool scheduled = false;
  };
  virtual std::optional<FileSends> frameFileSends() { return std::nullopt; }

  // ---- Posts side list ----
  // What the kind's posts side list differs in (ui/chat/ChatPostList.h); none: the kind has none.
  virtual std::optional<ChatPostList::Kind> postListKind() { return std::nullopt; }

  // ---- Forward and save ----
  // Forwarding or copying opens select mode: the kind's bars over the input close (the quote or
  // edit bar, a group's mention list) and the input area and the tool bar hide.
  virtual void forwardModeOpening() {}
  // Select mode ends: the rows reload (the ticks emptied first when asked) and the input comes
  // back unless something stands in for it (a blocked peer's unblock button, a suspended group's
  // notice, the join bar).
  virtual void forwardModeEnded(bool /*emptySelection*/) {}
  // The sender's name on a copied message's line; empty for a sender the kind does not name.
  virtual QString copiedSenderName(const QString& /*sender*/) { return {}; }
  // Reads a message of the kind afresh by its local id, on any thread (a save records its place
  // on the message read then); empty: the shown record is used.
  virtual std::function<std::shared_ptr<MessageProtocol>(qint64 chatId)> savedRecordReader() { return {}; }

  // ---- Wallpaper ----
  // The key of the wallpaper chosen for this chat, empty when none was; none without a
  // conversation (no wallpaper shows then).
  virtual std::optional<QString> wallpaperKey() { return std::nullopt; }
  // Where the kind finds the pictures of its keys (ui/chat/ChatWallpaper.h).
  virtual chatwallpaper::Plan wallpaperPlan() const { return {}; }
  // A chat without a key of its own: the kind's own photo, when it has one, goes to `show` on the
  // GUI thread (which shows only the newest choice); false: none, the account's key shows.
  virtual bool wallpaperPhoto(std::function<void(const QImage&)> /*show*/) { return false; }
  // A "D_NOTIFICATION_WALLPAPER_CHANGE" object that is this chat's own record: its stored key is
  // read again off the GUI thread, then `then` runs on it. Any other object: nothing.
  virtual void wallpaperChanged(const QVariant& /*object*/, std::function<void()> /*then*/) {}

  // ---- Files ----
  // Whether the file button's open panel may open now; false has told the user why (a blocked
  // peer is asked to be unblocked, a group's speaking limit shown).
  virtual bool filePanelMayOpen() { return true; }
  // The files chosen in the open panel (never none) go the kind's way of sending files.
  virtual void sendChosenFiles(const QList<QUrl>& /*urls*/) {}

  // ---- Reactions ----
  // Hands a reaction's payload to the kind's sending manager; false: the conversation has
  // nowhere to send it, nothing was sent.
  virtual bool reactionSend(const QJsonObject& /*payload*/) { return false; }
  // What the kind's more-emoji window is made with; none: no window opens.
  virtual std::optional<chatreactions::EmojiWindow> reactionEmojiWindow() { return std::nullopt; }
  // The room the read and reaction information panel of a message names.
  virtual chatreactions::InfoRoom reactionInfoRoom() { return {}; }

 protected:
  // A source without a view answers the table, the date tip and the menu's owner itself.
  explicit ConversationSource(BaseMessageViewController* view = nullptr) : chatView_(view) {}

 private:
  BaseMessageViewController* chatView_;
};
