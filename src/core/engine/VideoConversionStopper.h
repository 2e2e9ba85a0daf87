#pragma once
// What the message hub asks of its file-transfer handler (IMManager::dataHandler): stopping the
// running video conversions. File transfer's DataTransferHandler implements it and registers its
// factory with the hub; the engine cannot link file transfer, which sits above it.
namespace engine {

class VideoConversionStopper {
 public:
  virtual ~VideoConversionStopper() = default;
  // Stops every running video conversion (the machine is going to sleep or powering off).
  virtual void stopAllConverter() = 0;
};

}  // namespace engine
