#pragma once
// The rows of the group chat view: each stored group message becomes one row model (its tag the
// record), built by the builder of its kind, placed in order and given its date label. The view
// owns one and answers what the rows need of it through GroupRowContext. GUI thread only.
#include <QList>
#include <QString>
#include <memory>

#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatRowItems.h"
#include "ui/chat/ChatRowOrder.h"

class GroupChat;
class GroupInfo;
class IMMessageItemDelegate;
class IMMessageTextItemDelegate;

// What the rows read of the group chat view.
class GroupRowContext {
 public:
  virtual ~GroupRowContext() = default;
  // Display names, bubble and text colours, and the row builders the chat views share.
  virtual BaseMessageViewController& baseView() = 0;
  // The identity the user speaks as here: the group's anonymous name in an anonymous group,
  // else the login account name. A record whose sender equals it is the user's own.
  virtual QString senderId() const = 0;
  virtual std::shared_ptr<GroupInfo> roomInfo() const = 0;
  // The view's rows, in display order.
  virtual QList<IMMessageUIModelPtr>& messages() = 0;
  // Whether bubbles take their sender's colour (not in anonymous groups).
  virtual bool showBubbleColor() const = 0;
  // After a picture of a row arrived later: true scrolls to the last row only when the view is
  // already at the bottom, false scrolls there unconditionally. The view's base does it.
  virtual void checkIsBottomAndScrollToBottom(bool onlyWhenAtBottom) {
    baseView().checkIsBottomAndScrollToBottom(onlyWhenAtBottom);
  }
  // Who answers the bubble items' questions and clicks (the view itself).
  virtual IMMessageItemDelegate* itemDelegate() = 0;
  virtual IMMessageTextItemDelegate* textItemDelegate() = 0;
};

class GroupIMViewRows {
 public:
  explicit GroupIMViewRows(GroupRowContext& context);
  ~GroupIMViewRows();

  // A batch of records (a loaded page, or all rows again) as a new sorted list of rows; records
  // that make no row are left out.
  QList<IMMessageUIModelPtr> chatModelsToIMMessageUIModel(const QList<std::shared_ptr<GroupChat>>& records);
  // The row of one new record put into the view's rows at its sorted place; its index, or -1
  // when the record makes no row.
  int addDataSourceByNewChat(const std::shared_ptr<GroupChat>& record);
  // The row of one record by its kind; null when the kind shows no row.
  IMMessageUIModelPtr createUIModelByChat(const std::shared_ptr<GroupChat>& record);

  // The one row order and date-label rule (shared with the other chat views).
  static chatrows::Comparator getComparator();
  static void checkNewAndDownMessageNeedShowDateLabel(const QList<IMMessageUIModelPtr>& list,
                                                      IMMessageUIModel& newMessage, qsizetype index);

  // The builders by kind; null where the record lacks what the row needs. `live` is true for a
  // row built for a live insertion: the user's own picture then scrolls into view once loaded.
  IMMessageUIModelPtr createTextInfoUIModel(const std::shared_ptr<GroupChat>& record);
  IMMessageUIModelPtr createVoiceUIModel(const std::shared_ptr<GroupChat>& record);
  IMMessageUIModelPtr createContactInfoUIModel(const std::shared_ptr<GroupChat>& record);
  IMMessageUIModelPtr createGIFUIModel(const std::shared_ptr<GroupChat>& record, bool live);
  IMMessageUIModelPtr createStickerUIModel(const std::shared_ptr<GroupChat>& record);
  IMMessageUIModelPtr createPhotoUIModel(const std::shared_ptr<GroupChat>& record, bool live);
  IMMessageUIModelPtr createAnnouncePhotoUIModel(const std::shared_ptr<GroupChat>& record, bool live);
  IMMessageUIModelPtr createVideoUIModel(const std::shared_ptr<GroupChat>& record, bool live);
  IMMessageUIModelPtr createConferenceCallInfoUIModel(const std::shared_ptr<GroupChat>& record);
  IMMessageUIModelPtr createFileUIModel(const std::shared_ptr<GroupChat>& record);

  // Whether the record is the user's own: its sender is the identity the user speaks as here.
  bool isOwn(const GroupChat& record) const;

 private:
  IMMessageUIModelPtr rowByKind(const std::shared_ptr<GroupChat>& record, bool live);
  // Rows of kinds 5, 101 and 103: the record's sender, no item.
  IMMessageUIModelPtr createPlainTextRow(const std::shared_ptr<GroupChat>& record, const QString& text, bool live);
  // The header of every builder; `ownAware` names an own row by the identity the user speaks as.
  IMMessageUIModelPtr headerRow(const std::shared_ptr<GroupChat>& record, bool ownAware, const QString& text = {});
  // The sender's colour for the row's bubble; the default look while it is read, and the row is
  // coloured when it comes.
  QColor bubbleColor(const GroupChat& record);
  std::optional<RichText> forwardLine(const GroupChat& record);
  imrowitems::ImageLoadDone pictureArrived(const std::shared_ptr<GroupChat>& record, bool live);
  void readAnnouncePhoto(const IMMessageUIModelPtr& row, const std::shared_ptr<GroupChat>& record,
                         imrowitems::PhotoItemValues values, const QString& path, bool live);

  GroupRowContext& context_;
  // Stands for this object in deferred work: expired once the rows are gone.
  std::shared_ptr<GroupIMViewRows*> alive_;
};
