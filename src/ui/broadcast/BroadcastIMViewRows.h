#pragma once
// The rows of the broadcast chat view: each stored broadcast message becomes one row model (its
// tag the record), built by the builder of its kind. The view owns one and answers what the rows
// need of it through BroadcastRowContext. GUI thread only.
#include <QList>
#include <QString>
#include <memory>

#include "core/groups/BroadcastChat.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatRowItems.h"
#include "ui/foundation/Palette.h"

class IMMessageItemDelegate;
class IMMessageTextItemDelegate;

// What the rows read of the broadcast chat view.
class BroadcastRowContext {
 public:
  virtual ~BroadcastRowContext() = default;
  // Display names, text colours, fonts and the forwarded-from line.
  virtual BaseMessageViewController& baseView() = 0;
  // The signed-in account: every row's display name, the sender of rows built for it.
  virtual QString accountName() const = 0;
  // After a row's picture arrived: true scrolls to the end only when it already shows. The view's
  // base does it.
  virtual void checkIsBottomAndScrollToBottom(bool onlyWhenAtBottom) {
    baseView().checkIsBottomAndScrollToBottom(onlyWhenAtBottom);
  }
  virtual void reloadMessageTable() = 0;
  virtual IMMessageItemDelegate* itemDelegate() = 0;
  virtual IMMessageTextItemDelegate* textItemDelegate() = 0;
};

class BroadcastIMViewRows {
 public:
  // The mask colour of every broadcast bubble.
  static constexpr char kMaskColor[] = DNMR_HEX_OUTGOING_MEDIA_MASK;

  explicit BroadcastIMViewRows(BroadcastRowContext& context);
  ~BroadcastIMViewRows();

  // The row of a record by its kind; null when the record makes none. `live` for a new record
  // (sent or resent now), false for rows built while loading the list.
  IMMessageUIModelPtr createUIModelByChat(const BroadcastChatPtr& record, bool live);

  // The builders by kind; null where the record lacks what the row needs.
  IMMessageUIModelPtr createTextInfoUIModel(const BroadcastChatPtr& record);
  IMMessageUIModelPtr createPhotoUIModel(const BroadcastChatPtr& record, bool live);
  IMMessageUIModelPtr createVideoUIModel(const BroadcastChatPtr& record, bool live);
  IMMessageUIModelPtr createGIFUIModel(const BroadcastChatPtr& record, bool live);
  IMMessageUIModelPtr createStickerUIModel(const BroadcastChatPtr& record);
  IMMessageUIModelPtr createContactInfoUIModel(const BroadcastChatPtr& record);
  IMMessageUIModelPtr createVoiceUIModel(const BroadcastChatPtr& record);
  IMMessageUIModelPtr createFileUIModel(const BroadcastChatPtr& record, bool live);

  // The file row's locations, as the live updates refresh them too: the stored copy
  // ("file_path") in the media folder, and where the user picked or last saved the file
  // ("ori_path").
  static QUrl fileURLOf(const BroadcastChat& record);
  static QUrl saveAsFileURLOf(const BroadcastChat& record);
  // A video row's location: the media copy once "video_path" is filled, else the picked original
  // ("oriPath").
  static QUrl videoURLOf(const BroadcastChat& record);
  // A path this device recorded in the payload under `key` (the picked file, the saved copy):
  // taken as it stands only for a record made on this device; another device's path is never
  // opened here, only its last component inside the media folder.
  static QUrl ownPathLocation(const BroadcastChat& record, const QString& key);

 private:
  IMMessageUIModelPtr headerRow(const BroadcastChatPtr& record, const QString& sender, const QString& text = {});
  imrowitems::ImageLoadDone pictureArrived(const BroadcastChatPtr& record, bool live);

  BroadcastRowContext& context_;
  // Stands for this object in deferred work: expired once the rows are gone.
  std::shared_ptr<BroadcastIMViewRows*> alive_;
};
