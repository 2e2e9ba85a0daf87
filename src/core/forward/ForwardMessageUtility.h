#pragma once
// Ordering helpers of a forward.
#include <QList>
#include <memory>
#include <optional>

#include "core/forward/ForwardDataModel.h"

class AlbumMedia;

class ForwardMessageUtility {
 public:
  // A new list sorted by server time, oldest first; equal times keep their order.
  static QList<ForwardDataModelPtr> reorderForwardListWithForwardList(const QList<ForwardDataModelPtr>& forwardList);
  // The latest server_time among the photos; none for an empty list or photos without one.
  static std::optional<double> fetchServerTimeWithAlbumMediaList(
      const QList<std::shared_ptr<AlbumMedia>>& albumMediaList);
};
