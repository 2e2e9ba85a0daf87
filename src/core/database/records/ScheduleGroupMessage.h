#pragma once
// A scheduled message of a group, table ScheduleGroupMessage: the same record and statements as
// ScheduleMessage, on the group table and its group_id column.
#include "core/database/records/ScheduleMessage.h"

class ScheduleGroupMessage : public ScheduleMessageClass<ScheduleGroupMessage, ScheduleMessage> {
 public:
  static QString DBTableName() { return QStringLiteral("ScheduleGroupMessage"); }
  static QString DBChatroomIDName() { return QStringLiteral("group_id"); }
  bool isGroup() const override { return true; }
};
