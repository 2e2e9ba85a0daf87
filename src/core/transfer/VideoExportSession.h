#pragma once
// One running video export (re-encoding to an H.264/AAC MP4 file). Made by
// DNMRMediaFileManager::convertVideoToMP4; the handle the transfer hub keeps for a conversion.
//
// The completion runs exactly once, on a background thread (never the main queue): true when the
// destination file was written, false when the export failed or was cancelled. A cancelled or
// failed export leaves no destination file and no working file behind. Progress reports
// (fraction 0 to 1, non-decreasing) come on a background thread before the completion.
#include <QUrl>
#include <functional>
#include <memory>

class VideoExportSession {
 public:
  using Ptr = std::shared_ptr<VideoExportSession>;
  using Progress = std::function<void(double fraction)>;
  using Completion = std::function<void(bool success)>;

  virtual ~VideoExportSession() = default;

  // The source video the export reads.
  virtual QUrl url() const = 0;
  // Stops the export; its completion then reports false. Nothing once the export has ended.
  // Any thread.
  virtual void cancel() = 0;
  // Yes once cancel() was called.
  virtual bool isCancelled() const = 0;
};
