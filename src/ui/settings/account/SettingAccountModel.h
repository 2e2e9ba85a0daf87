#pragma once
// Saves the account's display name or bio on the service; on success stores it for the account,
// runs the completion and posts "D_NOTIFICATION_RELOAD_PROFILE". The body holds only the value
// that changed, so a save never sends a cached name or bio over a newer one. Replies are taken
// on the main queue. GUI thread.
#include <functional>

#include "core/foundation/DNMRBaseModel.h"

class SettingAccountModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  explicit SettingAccountModel(QObject* parent = nullptr);

  void doSetName(const QString& name, std::function<void()> successCompletion);
  // An empty bio clears it.
  void doSetBio(const QString& bio, std::function<void()> successCompletion);

 private:
  void save(bool isName, const QString& value, std::function<void()> successCompletion);
};
