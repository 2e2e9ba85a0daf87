#pragma once
// The video exporter: re-encodes one local video file as an MP4 (H.264 Main at 1,920,000 bit/s,
// AAC stereo 44,100 Hz at 128,000 bit/s) at the bounded display size, on a GStreamer pipeline.
//
// The export runs as one task on the global queue, which waits on the pipeline's bus and ends it
// on end of stream, an error, a stall or cancel(); the pipeline is torn down before `finished`
// runs, once, on that thread. An export that did not complete leaves no output file.
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>

#include "core/transfer/VideoExportSession.h"

class GstVideoExport : public VideoExportSession, public std::enable_shared_from_this<GstVideoExport> {
 public:
  static constexpr int kVideoBitRate = 1920000;
  static constexpr int kAudioBitRate = 128000;
  static constexpr int kAudioChannels = 2;
  static constexpr int kAudioSampleRate = 44100;

  using Finished = std::function<void(bool completed)>;

  // `outputPath` is the file the export writes (already reserved; null fails the export).
  // `progress` may be empty.
  GstVideoExport(QUrl source, QString outputPath, Progress progress);

  // Starts the export; call once.
  void start(Finished finished);
  const QString& outputPath() const { return outputPath_; }

  QUrl url() const override { return source_; }
  void cancel() override;
  bool isCancelled() const override { return cancelled_.load(); }

 private:
  // The blocking export; true when the output file is complete.
  bool run();

  const QUrl source_;
  const QString outputPath_;
  const Progress progress_;
  std::atomic<bool> cancelled_{false};
};
