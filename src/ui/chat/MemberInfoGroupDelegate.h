#pragma once
// The member operations a group administrator starts from a member's profile. The window that
// opened the profile carries them out against the service and reports back through `done` on
// the GUI thread: true once the service confirmed the change, false when it was refused, failed
// or could not be sent (the profile then shows the flag as it was). A removal that succeeds
// closes the profile; its `done` may come after the profile is gone.
#include <functional>
#include <memory>

class Contact;

class MemberInfoGroupDelegate {
 public:
  using Done = std::function<void(bool confirmed)>;

  virtual ~MemberInfoGroupDelegate() = default;
  virtual void memberInfoSetAdminStateForContact(const std::shared_ptr<Contact>& contact, bool setAdmin, Done done) = 0;
  virtual void memberInfoSetBannedStateForContact(const std::shared_ptr<Contact>& contact, bool setBanned,
                                                  Done done) = 0;
  virtual void memberInfoKickMemberForContact(const std::shared_ptr<Contact>& contact, Done done) = 0;
};
