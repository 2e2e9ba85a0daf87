#pragma once
// Around the broadcast chat view's input: the keys, sticker suggestions, the sticker window and
// its pages, GIFs, contact cards, the send button's drag for the text size, and Esc. GUI thread.
#include <QList>

class BroadcastIMViewController;
class CustomTittleWindowController;

class BroadcastInputTools {
 public:
  explicit BroadcastInputTools(BroadcastIMViewController& view);
  ~BroadcastInputTools();

  // At view load: the input text view's and the send button's reports come here.
  void install();
  // The input area's height for its text's height; the go-down button follows.
  void updateTextContentViewLayout(double textHeight);
  // Esc: the suggestions hide first (false); otherwise true.
  bool checkShouldCloseChatRoomByESC();
  // A window reporting its closing; true when it was the sticker window.
  bool didCloseWindow(CustomTittleWindowController* windowController);
  // The sticker window closes (view released, sub-windows closed).
  void closeStickerWindow();
  void onContactInfoButton();

 private:
  BroadcastIMViewController& view_;
};
