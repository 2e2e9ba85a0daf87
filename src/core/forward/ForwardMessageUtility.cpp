#include "core/forward/ForwardMessageUtility.h"

#include <algorithm>

#include "core/rooms/AlbumMedia.h"

QList<ForwardDataModelPtr> ForwardMessageUtility::reorderForwardListWithForwardList(
    const QList<ForwardDataModelPtr>& forwardList) {
  QList<ForwardDataModelPtr> sorted;
  for (const ForwardDataModelPtr& item : forwardList)
    if (item) sorted.append(item);
  std::stable_sort(sorted.begin(), sorted.end(), [](const ForwardDataModelPtr& a, const ForwardDataModelPtr& b) {
    return a->serverTime < b->serverTime;
  });
  return sorted;
}

std::optional<double> ForwardMessageUtility::fetchServerTimeWithAlbumMediaList(
    const QList<std::shared_ptr<AlbumMedia>>& albumMediaList) {
  std::optional<double> latest;
  for (const auto& media : albumMediaList) {
    if (!media || !media->server_time) continue;
    if (!latest || *media->server_time > *latest) latest = media->server_time;
  }
  return latest;
}
