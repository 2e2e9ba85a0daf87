#pragma once
// One table of video-download cases over the kinds of conversation: how much free disk a 100 MB
// video finds (it needs 4,096 bytes more than its size) and whether its download then starts, and
// the progress steps of a download, of which only those with a total are posted. The one-to-one
// and the group cell-click tests each click their real view's video on every case.
#include <gtest/gtest.h>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <vector>

#include "PostedNotifications.h"
#include "core/foundation/BundleEx.h"
#include "ui/chat/ChatCellClicks.h"

namespace videodownloadcases {

inline constexpr quint64 kVideoSize = 100ull * 1024 * 1024;

struct Space {
  quint64 freeBytes;
  bool starts;
};

// Refused first, so that the download that starts is the last step.
inline std::vector<Space> spaces() {
  return {
      {kVideoSize, false},
      {kVideoSize + 4095, false},
      {kVideoSize + 4096, true},
  };
}

// Clicks the video once per case with `freeSpace` set to it: refused with the storage alert (the
// alerts so far are all `posted` holds) until the reserve is there, then `downloadCall` is the one
// transfer asked (`calls` records them).
inline void expectDownloadNeedsTheReserve(const std::function<void()>& click, quint64& freeSpace, QStringList& calls,
                                          const testsupport::PostedNotifications& posted, const QString& downloadCall) {
  const QString storageAlert = foundation::localized(chatcells::kStorageAlertKey);
  QStringList alerts;
  for (const Space& space : spaces()) {
    SCOPED_TRACE(space.freeBytes);
    calls.clear();
    freeSpace = space.freeBytes;
    click();
    if (!space.starts) alerts << storageAlert;
    EXPECT_EQ(calls, space.starts ? QStringList{downloadCall} : QStringList());
    EXPECT_EQ(posted.msgs, alerts);
  }
}

struct Progress {
  qint64 received;
  qint64 total;
};

inline std::vector<Progress> progressSteps() {
  return {{25, 0}, {25, 100}, {5, 0}};
}

// Feeds the progress steps to a download's `progress`: only the step with a total is posted, and
// nothing else, with its share and the video's `key`.
inline void expectProgressPostedWithATotalOnly(const std::function<void(qint64, qint64)>& progress,
                                               const testsupport::PostedNotifications& posted, const QString& key) {
  const qsizetype before = posted.entries.size();
  for (const Progress& step : progressSteps()) progress(step.received, step.total);
  ASSERT_EQ(posted.entries.size(), before + 1);
  EXPECT_EQ(posted.entries.last(), chatcells::kVideoDownloadProgressNotification);
  const QVariantMap shown = posted.objects.last().toMap();
  EXPECT_FLOAT_EQ(shown.value("progress").toFloat(), 0.25F);
  EXPECT_EQ(shown.value("download_key").toString(), key);
}

}  // namespace videodownloadcases
