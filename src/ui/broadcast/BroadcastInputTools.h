#pragma once
// Around the broadcast chat view's input: the keys, sticker suggestions, the sticker window and
// its pages, GIFs, contact cards, the send button's drag for the text size, and Esc. GUI thread.
//
// Where the code lives:
//   BroadcastInputTools.cpp          the delegates, the keys, the input's height, the send button,
//                                    Esc, GIFs and contact cards
//   BroadcastInputToolsStickers.cpp  the suggestion strip and the sticker window's pages
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "ui/chat/ChatInput.h"
#include "ui/chat/ChatRowItems.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/shell/CustomTittleWindowController.h"

class BroadcastIMViewController;
class Contact;

class BroadcastInputTools : public IMTextViewDelegate,
                            public IMTextViewEditDelegate,
                            public SendMsgButtonDelegate,
                            public ChatInput {
 public:
  using Command = IMTextViewEditDelegate::Command;
  // The input area: the text's height (at least one 22-point line) plus 28, at most 134.
  static constexpr double kTextLineHeight = 22;
  static constexpr double kTextContentMargin = 28;
  static constexpr double kTextContentMaxHeight = 134;
  // Suggestion items are 84 points square; the strip shows one row, or two when more are found.
  static constexpr int kStickerRecommendItemSize = 84;

  explicit BroadcastInputTools(BroadcastIMViewController& view);
  ~BroadcastInputTools() override;

  // At view load: the input text view's and the send button's reports come here, and the
  // contact-card button and the sticker background's clicks.
  void install();
  // The input area's height for its text's height; the go-down button follows.
  void updateTextContentViewLayout(double textHeight);
  static double inputAreaHeight(double textHeight);
  // Esc: the suggestions hide first (false); otherwise true.
  bool checkShouldCloseChatRoomByESC();

  // ---- Sticker suggestions ----
  // The suggestion model's answer: a list shows the strip (index 0), none hides it.
  void updateSuggestStickers(const std::optional<QList<imrowitems::RowSticker>>& stickers);
  void updateTextToStickerSuggest(const QString& text);
  void hideStickerSuggestView();
  // A chosen suggestion (by Return or a click) is sent and moves to the front of the history; in
  // every case the strip hides and the input empties.
  void selectSticker(const std::optional<imrowitems::RowSticker>& sticker);
  void setStickerRecommendIndex(int index);
  void setStickerRecommendSelectMode(bool on);
  int stickerRecommendItemNumPerRow() const;
  void clearStickerRecommendCollectionSelection();
  const QList<imrowitems::RowSticker>& stickerRecommendArr() const { return stickerRecommendArr_; }
  int stickerRecommendIndex() const { return stickerRecommendIndex_; }
  bool stickerRecommendSelectMode() const { return stickerRecommendSelectMode_; }

  // ---- The sticker window and its pages ----
  CustomTittleWindowController* stickerGIFWindowController() const { return stickerGIFWindowController_; }
  // The sticker picker's page, made on first use (null when it cannot be made).
  QWidget* stickerSetPageViewController();
  QWidget* giphySetViewController() const { return giphySetViewController_; }
  // The store page, made on first use and kept for the view's life (null when it cannot be made).
  QWidget* stickerStoreVC();
  // A window for the page (untitled), reporting its closing and resigning here.
  CustomTittleWindowController* makeStickerWindow(QWidget* page);
  void showStoreVCUsingDelegate();
  void showStickerSetInStore(const QString& setId);
  void switchGIFVCUsingDelegate();
  void switchStickerVCUsingDelegate(bool customMode);
  void backStickerSetPageDelegate();
  void userClickStickerBGView();
  // A window reporting its closing; true when it was the sticker window.
  bool didCloseWindow(CustomTittleWindowController* windowController);
  void windowControllerDidResignMain(CustomTittleWindowController* windowController);
  // The sticker window closes (view released, sub-windows closed).
  void closeStickerWindow();

  // ---- GIFs and contact cards ----
  void didTapGiphyKey(const QString& gifId);
  void onContactInfoButton();
  // The card payload of a contact: "user_name" always, "display_name" when present, "user_id"
  // when above 0, "photo_key" when not empty.
  static QJsonObject contactCardInfo(const Contact& contact);
  void sendContactMessageWithInfo(const QJsonObject& info);

  // ---- IMTextViewDelegate, IMTextViewEditDelegate ----
  QObject* imTextViewDelegateObject() override;
  bool textViewDoCommand(IMTextView* textView, Command command, const QKeyEvent& event) override;
  QObject* imTextViewEditDelegateObject() override;
  // ---- SendMsgButtonDelegate ----
  void sendMsgButtonMouseIN(SendMsgButton* button) override;
  void sendMsgButtonMouseOut(SendMsgButton* button) override;
  void sendMsgButtonMouseDrag(SendMsgButton* button, double dragOffset) override;
  void sendMsgButtonMouseUp(SendMsgButton* button) override;
  QObject* sendMsgButtonDelegateObject() override;

 protected:
  // ---- ChatInput ----
  QPlainTextEdit* chatInputView() const override;
  void chatInputSend() override;
  // Broadcast messages are not edited.
  void chatInputEditLastMessage() override {}
  std::optional<bool> chatInputOwnCommand(Command command, const QKeyEvent& event) override;
  void chatInputTextWasCut(const QString& text) override;
  bool chatInputCalculator(const QString& /*text*/) override { return false; }
  bool stickerSuggestionsShown() const override;
  bool stickerSuggestionSelectMode() const override { return stickerRecommendSelectMode_; }
  void setStickerSuggestionSelectMode(bool on) override { setStickerRecommendSelectMode(on); }
  int stickerSuggestionCount() const override { return static_cast<int>(stickerRecommendArr_.size()); }
  int stickerSuggestionIndex() const override { return stickerRecommendIndex_; }
  void setStickerSuggestionIndex(int index) override { setStickerRecommendIndex(index); }
  int stickerSuggestionsPerRow() override { return stickerRecommendItemNumPerRow(); }
  void pickStickerSuggestion(int index) override;

 private:
  void installStickerPage(QWidget* page);
  // Drops the window and its sticker and GIF pages (the store page stays), closing the window
  // unless it is closing.
  void forgetStickerWindow(bool close);
  void textDidChange();

  BroadcastIMViewController& view_;
  bool installed_ = false;
  QList<imrowitems::RowSticker> stickerRecommendArr_;
  int stickerRecommendIndex_ = 0;
  bool stickerRecommendSelectMode_ = false;
  QPointer<CustomTittleWindowController> stickerGIFWindowController_;
  QPointer<QWidget> stickerSetPageViewController_;
  QPointer<QWidget> giphySetViewController_;
  QPointer<QWidget> stickerStoreVC_;
};
