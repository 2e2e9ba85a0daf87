#pragma once
// Where a conversation's last peer read receipt left off: its rows up to readTime that existed
// up to row id lastRowId were looked at then.
#include <QtGlobal>

namespace records {

struct ReadReceiptMark {
  double readTime = 0;
  qint64 lastRowId = 0;
};

}  // namespace records
