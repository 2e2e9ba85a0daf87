#pragma once
// The quote and edit bar of the one-to-one chat view: putting a message into the bar above the
// input to quote it or to edit it, placing the bar, and closing it. The view owns one and keeps
// the editing mode (`editingMode`) and the record in the bar (`selectChat`); sending the quote
// or the edit is the view's. GUI thread only.
//
// Bar states: closed (no record, mode 0); quoting (bar shown, mode 0, the quoted record);
// editing (bar shown, mode 3, the user's own message, its text in the input). Quote and edit
// replace each other's record when started while the bar is open.
#include <QPointer>
#include <QRect>
#include <memory>

#include "ui/chat/IMSelectMessageView.h"

class AlbumMedia;
class IMMessageUIModel;
class IMViewController;
class MessageProtocol;

class IMViewQuoteEdit {
 public:
  explicit IMViewQuoteEdit(IMViewController& view);
  ~IMViewQuoteEdit();
  IMViewQuoteEdit(const IMViewQuoteEdit&) = delete;
  IMViewQuoteEdit& operator=(const IMViewQuoteEdit&) = delete;

  // The bar; null until it first opens.
  IMSelectMessageView* selectMessageView() const { return selectMessageView_; }

  // Editing: mode 3, burn and schedule mode off, the input takes the message's text (its
  // followers run as after typing) and the bar opens on the record without a row model.
  void editMessageByObject(const std::shared_ptr<IMMessageUIModel>& model);
  void editMessageByObject(const std::shared_ptr<AlbumMedia>& photo);
  // Quoting: mode 0, schedule mode off (burn mode stays), the typed text kept; the bar opens on
  // the row's record with the row, or on the album photo itself.
  void quoteMessageByObject(const std::shared_ptr<IMMessageUIModel>& model);
  void quoteMessageByObject(const std::shared_ptr<AlbumMedia>& photo);
  // Opens the bar on a record: the go-back-to-reply bar closes, the bar shows the sender's name
  // and the message on one line (a message not decrypted says so), the go-down button moves
  // above it and the keyboard goes to the input.
  void showSelectMessageView(const std::shared_ptr<MessageProtocol>& record,
                             const IMSelectMessageView::MessageObject& messageModel);
  // Once: the bar, hidden, above the message table; its close button closes it.
  void configSelectMessageView();
  // Just above the input bar, as wide as the chat beside the posts side list.
  void updateSelectMessageViewPosistion();
  // Hides the bar and drops its record; an abandoned edit leaves no text behind. Mode 0 after it.
  void selectMessageViewOnCloseButton();
  // Esc: closes the bar when it shows, answering whether it did.
  bool closeSelectMessageViewIfShown();
  // The bar's frame in the view while it shows; a null rect otherwise.
  QRect selectMessageViewFrame() const;

  // The text the bar shows for a record: every line break a blank.
  static QString oneLineText(const QString& text);

 private:
  void startEditing(const std::shared_ptr<MessageProtocol>& record);
  void switchScheduleModeOff();
  IMViewController& view_;
  QPointer<IMSelectMessageView> selectMessageView_;
};
