#pragma once
// Sending from the broadcast chat view: every message becomes a stored broadcast record of the
// list, shown at once as a pending row and handed to the account's web servicer, which sends it
// to every member. Text (with the custom text size), stickers, images, videos and files, and the
// buttons that start them (file panel, capture, sticker picker). GUI thread only; records are
// made and files written off the GUI thread.
#include <QFont>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QUrl>
#include <optional>

#include "core/groups/BroadcastChat.h"

class BroadcastIMViewController;

class BroadcastSend {
 public:
  explicit BroadcastSend(BroadcastIMViewController& view);
  ~BroadcastSend();

  // At view load: the bar's buttons go to their actions, the sticker picker's state is observed.
  void install();
  // At release.
  void removeStickerObserver();

  // The input's text with the custom style, then the input empties.
  void didPressSendButton();
  void finishSendMessage();
  // The show-and-send steps every kind ends with: into the send cache, its row at its sorted
  // place, the scroll step, handed to the web servicer.
  void showAndSend(const BroadcastChatPtr& record, bool scrollOnlyAtBottom);

  void fileBtnAction();
  void onCaptureButton();
  void onStickerButton();
  // Files dragged over the view show the drop overlay; dropped ones go the way of the file
  // panel's.
  void onGlobalDragStart();
  void onGlobalDragEnd();
  void sendFileURLs(const QList<QUrl>& urls);

  std::optional<QFont> customStyleFont() const;
  void setCustomStyleFont(const std::optional<QFont>& font);

 private:
  BroadcastIMViewController& view_;
};
