#pragma once
// One table of video-download cases over the kinds of conversation: how much free disk a 100 MB
// video finds (it needs 4,096 bytes more than its size) and whether its download then starts, and
// the progress steps of a download, of which only those with a total are posted. The one-to-one
// and the group cell-click tests each click their real view's video on every case.
#include <QtGlobal>
#include <vector>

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

struct Progress {
  qint64 received;
  qint64 total;
};

inline std::vector<Progress> progressSteps() {
  return {{25, 0}, {25, 100}, {5, 0}};
}

// The share the last posted step tells (one step with a total is posted).
inline constexpr float kPostedShare = 0.25F;
inline constexpr int kPostedSteps = 1;

}  // namespace videodownloadcases
