#pragma once
// Around the broadcast chat view's input (whose keys, edits and send button the compose bar
// takes, with its sticker suggestions): the view behind the compose bar's sticker window, GIFs,
// contact cards, the input area's height rule and Esc. GUI thread.

#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

#include "ui/chat/ChatComposeBar.h"
#include "ui/chat/ChatRowItems.h"

class BroadcastIMViewController;
class Contact;

class BroadcastInputTools {
 public:
  // The input area: the text's height (at least one 22-point line) plus 28, at most 134.
  static constexpr double kTextLineHeight = 22;
  static constexpr double kTextContentMargin = 28;
  static constexpr double kTextContentMaxHeight = 134;

  explicit BroadcastInputTools(BroadcastIMViewController& view);
  ~BroadcastInputTools();

  // At view load: the input text view's and the send button's reports go to the compose bar, and
  // the contact-card button's and the sticker background's clicks come here.
  void install();
  // The input area's height for its text's height.
  static double inputAreaHeight(double textHeight);
  // Esc: shown suggestions hide first (false); otherwise true.
  bool checkShouldCloseChatRoomByESC();

  // ---- The sticker window (the compose bar's) ----
  // A click on the view behind the open picker.
  void userClickStickerBGView();

  // ---- GIFs and contact cards ----
  void didTapGiphyKey(const QString& gifId);
  void onContactInfoButton();
  // The card payload of a contact: "user_name" always, "display_name" when present, "user_id"
  // when above 0, "photo_key" when not empty.
  static QJsonObject contactCardInfo(const Contact& contact);
  void sendContactMessageWithInfo(const QJsonObject& info);

 private:
  BroadcastIMViewController& view_;
  bool installed_ = false;
};

// The list's compose state: its input area starts one 22-point line high.
struct BroadcastComposeState : ChatComposeState {
  BroadcastComposeState() {
    textContentViewHeightConstraint = BroadcastInputTools::kTextLineHeight + BroadcastInputTools::kTextContentMargin;
  }
};
