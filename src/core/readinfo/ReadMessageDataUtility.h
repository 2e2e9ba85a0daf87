#pragma once
// The display order of the rows of a message's read information.
#include <QList>

#include "core/readinfo/MessageReadInfoDataModel.h"

class ReadMessageDataUtility {
 public:
  // Rows with a reaction that still stands first, then the others; each part ordered by the
  // lower-cased display name, compared by code points after canonical normalisation (not by the
  // locale), keeping the given order among equal names.
  static QList<MessageReadInfoDataModelPtr> sortMessageReadInfoByDisplaynameWithSource(
      const QList<MessageReadInfoDataModelPtr>& source);
};
