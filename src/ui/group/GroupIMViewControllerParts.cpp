// The message action parts of the group chat view, each made on first use.
#include "ui/group/GroupAdminActions.h"
#include "ui/group/GroupCellEvents.h"
#include "ui/group/GroupHeadMenu.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/group/GroupMessageOps.h"
#include "ui/group/GroupPins.h"
#include "ui/group/GroupReactions.h"

namespace {

// Creates each action part of the view when its accessor is first called and returns that same
// object on later calls. The part receives the view by reference and is kept in a shared_ptr
// member, so a null member means the part has not been needed yet. Code that must not create one
// tests the member itself. The member info calls pass through the admin part in the same way.
template <typename Part>
Part& made(std::shared_ptr<Part>& part, GroupIMViewController& view) {
  // The member is set after the constructor returns, so a part's constructor must not call its own
  // accessor: it would find null and build another, without end.
  if (!part) part = std::make_shared<Part>(view);
  return *part;
}

}  // namespace

GroupCellEvents& GroupIMViewController::cellEvents() {
  return made(cellEvents_, *this);
}
GroupReactions& GroupIMViewController::reactions() {
  return made(reactions_, *this);
}
GroupMessageMenu& GroupIMViewController::messageMenu() {
  return made(messageMenu_, *this);
}
GroupMessageOps& GroupIMViewController::messageOps() {
  return made(messageOps_, *this);
}
GroupPins& GroupIMViewController::pins() {
  return made(pins_, *this);
}
GroupAdminActions& GroupIMViewController::adminActions() {
  return made(adminActions_, *this);
}
void GroupIMViewController::memberInfoSetAdminStateForContact(const std::shared_ptr<Contact>& contact, bool setAdmin,
                                                              Done done) {
  adminActions().memberInfoSetAdminStateForContact(contact, setAdmin, std::move(done));
}
void GroupIMViewController::memberInfoSetBannedStateForContact(const std::shared_ptr<Contact>& contact, bool setBanned,
                                                               Done done) {
  adminActions().memberInfoSetBannedStateForContact(contact, setBanned, std::move(done));
}
void GroupIMViewController::memberInfoKickMemberForContact(const std::shared_ptr<Contact>& contact, Done done) {
  adminActions().memberInfoKickMemberForContact(contact, std::move(done));
}
GroupHeadMenu& GroupIMViewController::headMenu() {
  return made(headMenu_, *this);
}
