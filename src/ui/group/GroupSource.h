#pragma once
// The group chat's conversation sources: an ordinary group, and an anonymous group, whose members
// speak under names of their own there. The group view asks for the source of its group's kind.
#include "ui/chat/ConversationSource.h"

class GroupIMViewController;

class GroupSource : public ConversationSource {
 public:
  explicit GroupSource(GroupIMViewController& view);
  conversation::Kind kind() const override { return conversation::Kind::Group; }

  // ---- Records and pages ----
  QList<IMMessageUIModelPtr>& pageRows() override;
  std::shared_ptr<const conversation::RecordReader> recordReader() override;
  conversation::RecordPtr copyToRead(const MessageProtocol& shown) override;
  QList<IMMessageUIModelPtr> rowsOfRecords(const conversation::Records& records) override;
  bool ownsRecord(const MessageProtocol& record) const override;
  void firstUnreadCame(const conversation::RecordPtr& record) override;
  std::function<conversation::RecordPtr()> albumReaderOf(const QString& albumId) override;
  void jumpToRecord(const conversation::RecordPtr& record, bool animated) override;
  bool followsScrolling() const override;
  void wentDown() override;
  chattable::Plan tablePlan() const override;
  std::optional<qint64> flashedGlobalId() override;
  void flashPlayed(qint64 globalId) override;
  bool lowestQuickUnsend(const QList<IMMessageUIModelPtr>& rows, int index) override;
  bool rowTickable(qint64 selectMode, const IMMessageUIModelPtr& row) override;
  bool albumFullyTicked(const IMMessageUIModel& row, const QList<std::shared_ptr<MessageProtocol>>& ticked) override;
  std::optional<qint64> quoteRoomId() override;

  // ---- Live updates ----
  QVariantList liveBatchOf(const QVariantMap& userInfo) override;
  conversation::Change changeOfRecord(const MessageProtocol& record) override;
  IMMessageUIModelPtr rebuiltRow(conversation::Change change, const conversation::RecordPtr& record,
                                 const IMMessageUIModel& shown) override;
  void patchRefreshedRow(IMMessageUIModel& row, const conversation::RecordPtr& record,
                         chatlive::BatchFlags& flags) override;
  void albumPhotoChanged(QList<IMMessageUIModelPtr>& rows, const std::shared_ptr<AlbumMedia>& photo,
                         chatlive::BatchFlags& flags) override;
  void albumPhotosArrived(IMMessageUIModel& row, const conversation::RecordPtr& record) override;
  qsizetype addRecordRow(const conversation::RecordPtr& record) override;
  void addLivePin(const conversation::RecordPtr& pin) override;
  void reloadLivePins() override;
  void recordArrived(const MessageProtocol& record) override;
  QVariant gallerySubject() override;

  // ---- Message menu ----
  bool menuAllows(chatmenu::Entry entry, const chatmenu::MenuRequest& request) override;
  std::function<void(QAction*)> menuAction(chatmenu::Entry entry, const chatmenu::MenuRequest& request) override;

  // ---- Clicks on rows ----
  chatrowclicks::ItemValues clickItemValues(const IMMessageUIModel& row) override;
  const chatcells::Transfers& clickTransfers() override;
  void clickContactCard(const std::shared_ptr<Contact>& contact) override;
  void clickGallery(const IMMessageUIModel& row) override;
  void clickQuote(const std::shared_ptr<MessageProtocol>& from, qint64 globalId, bool fromText) override;
  void clickPost(qint64 noteID) override;
  void clickCall() override;
  std::optional<QString> clickKanbanRoom() override;
  void clickKanbanBoard() override;
  void openRowMenu(const IMMessageUIModelPtr& row, IMTableCellView* cell, const QString& selected,
                   bool bubble) override;
  void clickQuoteRow(const IMMessageUIModelPtr& row) override;
  void clickReactionButton(const IMMessageUIModelPtr& row) override;
  void clickQuickUnsend(const IMMessageUIModelPtr& row) override;
  void clickFileLabel(conversation::FileLabelStep step, const IMMessageUIModelPtr& row, int index) override;

  // ---- Compose bar ----
  void composeSend() override;
  void composeEditLastMessage() override;
  std::optional<bool> composeOwnCommand(ComposeCommand command, const QKeyEvent& event) override;
  // A pasted file or picture is sent at once (within the speaking limit), never pasted.
  bool composePasteFile(const QUrl& file) override;
  bool composePasteImage(const QImage& image) override;
  void composeTyped() override;
  // The restored draft is followed like typing: the members hear of it.
  ComposePlan composePlan() const override { return {.keepsDraft = true, .restoresDraftAsTyping = true}; }
  std::optional<QString> composeDraftColumn() const override;
  void composeSaveDraft(const QString& column, const QString& text) override;
  std::optional<ComposeDraftRead> composeDraftRead() override;
  void composeSelectionChanged() override;
  void composeInputAreaMoved() override;
  void composeRelayout() override;
  QWidget* composeSuggestionToolbar() override;
  QWidget* composeBarOverInput() override;
  QWidget* composeListOverInput() override;
  // The speaking limit, told by its toast.
  bool composeMaySend() override;
  void composeSendPicture(const QImage& image) override;
  void composeOpenFiles() override;
  void composeSendSticker(const imrowitems::RowSticker& sticker) override;
  void composeSendGIF(const QString& gifId) override;
  void composeSetBurnMode(bool on) override;
  std::shared_ptr<MessageProtocol> composeBurnNotice(double now) override;
  std::shared_ptr<platform::DispatchQueue> composeBurnQueue() override;

  // ---- Frame: header, layout, reading, files and windows ----
  chatframe::FramePlan framePlan() const override;
  QList<chathead::Entry> headMenuEntries() override;
  void frameOpenSearch(bool onMembers) override;
  void frameOpenSettings() override;
  void buildViewsOverTable() override;
  void layoutFrame() override;
  void ownWindowResized() override;
  void windowActivated() override;
  std::optional<FileSends> frameFileSends() override;

  // ---- Posts side list ----
  std::optional<ChatPostList::Kind> postListKind() override;

  // ---- Forward and save ----
  void forwardModeOpening() override;
  void forwardModeEnded(bool emptySelection) override;
  // A member under their edited name, else their name; a sender who left has none.
  QString copiedSenderName(const QString& sender) override;
  std::function<std::shared_ptr<MessageProtocol>(qint64 chatId)> savedRecordReader() override;

  // ---- Wallpaper ----
  // The group's own key ("0" names none); none without a group.
  std::optional<QString> wallpaperKey() override;
  // Custom pictures are the account's media files first; a key naming none leaves the background.
  chatwallpaper::Plan wallpaperPlan() const override { return {true, false}; }
  // The photo the administrators set (GroupWallpaper.h).
  bool wallpaperPhoto(std::function<void(const QImage&)> show) override;
  // This group's record: its stored wallpaper columns are read again.
  void wallpaperChanged(const QVariant& object, std::function<void()> then) override;

  // ---- Files ----
  bool filePanelMayOpen() override;
  void sendChosenFiles(const QList<QUrl>& urls) override;

  // ---- Reactions ----
  bool reactionSend(const QJsonObject& payload) override;
  std::optional<chatreactions::EmojiWindow> reactionEmojiWindow() override;
  chatreactions::InfoRoom reactionInfoRoom() override;

 protected:
  GroupIMViewController& view_;
  // Only the newest read of the stored wallpaper columns is applied.
  quint64 wallpaperReads_ = 0;
};

class AnonymousGroupSource : public GroupSource {
 public:
  using GroupSource::GroupSource;
  conversation::Kind kind() const override { return conversation::Kind::AnonymousGroup; }

  // ---- Records and pages ----

  // ---- Live updates ----

  // ---- Message menu ----

  // ---- Clicks on rows ----

  // ---- Compose bar ----

  // ---- Frame: header, layout, reading, files and windows ----

  // ---- Forward and save ----

  // ---- Wallpaper ----

  // ---- Files ----

  // ---- Reactions ----
};
