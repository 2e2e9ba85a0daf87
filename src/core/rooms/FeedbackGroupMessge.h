#pragma once
// A reaction in a group or anonymous group, table "FeedbackGroupMessge": the same record and
// statements as FeedbackMessage, on the group table and its group_id column.
#include "core/rooms/FeedbackMessage.h"

class FeedbackGroupMessge : public FeedbackMessageClass<FeedbackGroupMessge, FeedbackMessage> {
 public:
  static QString DBTableName() { return QStringLiteral("FeedbackGroupMessge"); }
  static QString DBChatroomIDName() { return QStringLiteral("group_id"); }
  bool isGroup() const override { return true; }
};
