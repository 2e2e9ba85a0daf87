#pragma once
// The file-transfer subsystem's handler as the notification hub holds it (IMManager::dataHandler).
// The file-transfer subsystem implements it and registers its factory with the hub.
class DataTransferHandler {
 public:
  virtual ~DataTransferHandler() = default;
  // Stops every running video conversion (the machine is going to sleep or powering off).
  virtual void stopAllConverter() = 0;
};
