#pragma once
// The broadcast list's conversation source: the user's own messages to a list of contacts, each
// sent once to every member.
#include "ui/chat/ConversationSource.h"

class BroadcastIMViewController;

class BroadcastSource : public ConversationSource {
 public:
  explicit BroadcastSource(BroadcastIMViewController& view);
  conversation::Kind kind() const override { return conversation::Kind::Broadcast; }

  // ---- Records and pages ----
  // The list shows its newest page only.
  QList<IMMessageUIModelPtr>& pageRows() override;
  chattable::Plan tablePlan() const override;

  // ---- Live updates ----

  // ---- Message menu ----
  bool menuAllows(chatmenu::Entry entry, const chatmenu::MenuRequest& request) override;
  std::function<void(QAction*)> menuAction(chatmenu::Entry entry, const chatmenu::MenuRequest& request) override;

  // ---- Clicks on rows ----
  chatrowclicks::ItemValues clickItemValues(const IMMessageUIModel& row) override;
  const chatcells::Transfers& clickTransfers() override;
  void clickContactCard(const std::shared_ptr<Contact>& contact) override;
  void clickGallery(const IMMessageUIModel& row) override;
  void openRowMenu(const IMMessageUIModelPtr& row, IMTableCellView* cell, const QString& selected,
                   bool bubble) override;
  void clickFileLabel(conversation::FileLabelStep step, const IMMessageUIModelPtr& row, int index) override;

  // ---- Compose bar ----
  void composeSend() override;
  bool composeSendsOnRelease(const QString& text) const override { return !text.isEmpty(); }
  std::optional<bool> composeOwnCommand(ComposeCommand command, const QKeyEvent& event) override;
  // This input has no length limit and no calculator.
  ComposePlan composePlan() const override { return {.checksEdits = false}; }
  void composeSelectionChanged() override;
  std::optional<double> composeInputAreaHeight(double textHeight) const override;
  void composeRelayout() override;
  QWidget* composeSuggestionToolbar() override;
  void composeSendPicture(const QImage& image) override;
  void composeSendSticker(const imrowitems::RowSticker& sticker) override;
  void composeSendGIF(const QString& gifId) override;
  // The view behind the open sticker window catches the clicks beside it.
  void composeStickerWindowShown() override;
  void composeStickerWindowGone() override;

  // ---- Frame: header, layout, reading, files and windows ----
  chatframe::FramePlan framePlan() const override;
  void buildViewsOverTable() override;
  QList<cells::CellKind> tableCellKinds() const override;
  void layoutFrame() override;
  void tableConfigured() override;

  // ---- Forward and save ----
  std::function<std::shared_ptr<MessageProtocol>(qint64 chatId)> savedRecordReader() override;

  // ---- Wallpaper ----
  // A list always shows its own built-in picture.
  std::optional<QString> wallpaperKey() override { return QStringLiteral("wallpaper_broadcast"); }

  // ---- Files ----
  void sendChosenFiles(const QList<QUrl>& urls) override;

 private:
  BroadcastIMViewController& view_;
};
