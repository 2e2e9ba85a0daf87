#pragma once
// The account's three privacy switches as the service keeps them: read from the service each
// time the page shows, each change sent at once, nothing kept locally. Values are none until
// loaded, and no change is sent before a load has answered: a value is only meaningful against
// the service's current state. Replies are taken on the main queue. GUI thread.
#include <functional>
#include <optional>

#include "core/foundation/DNMRBaseModel.h"

class SecurityAndPrivacyViewModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  explicit SecurityAndPrivacyViewModel(QObject* parent = nullptr);

  // GET "/brisvane/userSetting"; a failure changes nothing and shows nothing.
  void getUserSettingFromServer();
  // Each sends its one value; the group-invitation one sends nothing when unchanged. Before the
  // first successful load none sends anything.
  void setUserFilterMessage(bool on);
  void setUserpreventSearch(bool on);
  void setUserpreventInviteChatroom(bool on);

  std::optional<qint64> preventInviteChatroom;
  std::optional<qint64> preventSearch;
  std::optional<qint64> filterMessage;
  // After every successful load and change.
  std::function<void()> reloadUserStatus;
  // Whether a load has answered with the service's values.
  bool loaded() const { return loaded_; }

 private:
  enum class Field { FilterMessage, PreventSearch, PreventInviteChatroom };
  void send(Field field, bool value);

  bool loaded_ = false;
};
