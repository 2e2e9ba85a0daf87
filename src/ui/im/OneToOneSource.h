#pragma once
// The one-to-one chat's conversation source: what a chat with one person (or a bot, an official
// account or the personal hideout) decides for the shared chat view.
#include "ui/chat/ConversationSource.h"

class IMViewController;

class OneToOneSource : public ConversationSource {
 public:
  explicit OneToOneSource(IMViewController& view);
  conversation::Kind kind() const override { return conversation::Kind::OneToOne; }

  // ---- Records and pages ----
  QList<IMMessageUIModelPtr>& pageRows() override;
  std::shared_ptr<const conversation::RecordReader> recordReader() override;
  conversation::RecordPtr copyToRead(const MessageProtocol& shown) override;
  QList<IMMessageUIModelPtr> rowsOfRecords(const conversation::Records& records) override;
  bool ownsRecord(const MessageProtocol& record) const override;
  void firstUnreadCame(const conversation::RecordPtr& record) override;
  // The personal hideout's welcome tip.
  IMMessageUIModelPtr historyStartRow(double date) override;
  // Late album rows are watched from the first read on.
  void willReadNewest() override;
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
  void willTakeReceived() override;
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
  bool reactionsBarred() override;
  void clickReactionButton(const IMMessageUIModelPtr& row) override;
  void clickQuickUnsend(const IMMessageUIModelPtr& row) override;
  void clickFileLabel(conversation::FileLabelStep step, const IMMessageUIModelPtr& row, int index) override;

  // ---- Compose bar ----
  void composeSend() override;
  void composeEditLastMessage() override;
  bool composePasteFile(const QUrl& file) override;
  bool composePasteImage(const QImage& image) override;
  void composeTyped() override;
  ComposePlan composePlan() const override { return {.keepsDraft = true}; }
  std::optional<QString> composeDraftColumn() const override;
  void composeSaveDraft(const QString& column, const QString& text) override;
  std::optional<ComposeDraftRead> composeDraftRead() override;
  void composeSelectionChanged() override;
  void composeInputAreaMoved() override;
  void composeRelayout() override;
  QWidget* composeSuggestionToolbar() override;
  QWidget* composeBarOverInput() override;
  void composeSendPicture(const QImage& image) override;
  void composeOpenFiles() override;
  void composeSendSticker(const imrowitems::RowSticker& sticker) override;
  void composeSendGIF(const QString& gifId) override;
  void composeSetBurnMode(bool on) override;
  std::shared_ptr<MessageProtocol> composeBurnNotice(double now) override;

  // ---- Frame: header, layout, reading, files and windows ----
  chatframe::FramePlan framePlan() const override;
  QList<chathead::Entry> headMenuEntries() override;
  void frameOpenSearch(bool onMembers) override;
  void frameOpenSettings() override;
  void buildViewsOverTable() override;
  void layoutFrame() override;
  void tableConfigured() override;
  void ownWindowResized() override;
  void windowActivated() override;
  // A blocked peer is asked to be unblocked first.
  std::optional<FileSends> frameFileSends() override;

  // ---- Posts side list ----
  std::optional<ChatPostList::Kind> postListKind() override;

  // ---- Forward and save ----
  void forwardModeOpening() override;
  void forwardModeEnded(bool emptySelection) override;
  // The peer under the name the user gave it, the user under their display name.
  QString copiedSenderName(const QString& sender) override;
  std::function<std::shared_ptr<MessageProtocol>(qint64 chatId)> savedRecordReader() override;

  // ---- Wallpaper ----
  // The room's key; a chat without a room yet shows the account's.
  std::optional<QString> wallpaperKey() override;
  // The peer's contact: the room is read again.
  void wallpaperChanged(const QVariant& object, std::function<void()> then) override;

  // ---- Files ----
  bool filePanelMayOpen() override;
  void sendChosenFiles(const QList<QUrl>& urls) override;

  // ---- Reactions ----
  bool reactionSend(const QJsonObject& payload) override;
  std::optional<chatreactions::EmojiWindow> reactionEmojiWindow() override;
  chatreactions::InfoRoom reactionInfoRoom() override;

 private:
  IMViewController& view_;
};
