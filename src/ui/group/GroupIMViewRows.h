#pragma once
// The rows of the group chat view: each stored group message becomes one row model (its tag the
// record), built by the builder of its kind, placed in order and given its date label. The view
// owns one and answers what the rows need of it through GroupRowContext. GUI thread only.
#include <QList>
#include <QString>
#include <memory>

#include "ui/cells/IMMessageUIModel.h"

class BaseMessageViewController;
class GroupChat;
class GroupInfo;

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

 private:
  GroupRowContext& context_;
};
