/*
 * Carries a forward from the chat views to their ForwardModel and brings the targets it missed
 * back to the chat. The chooser's entries become the model's targets on the way in, and failed
 * targets become entries again for the failure list.
 */
#include "app/ForwardWiring.h"

#include <QPointer>
#include <memory>

#include "core/forward/ForwardModel.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/BaseMessageForward.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/forward/ChooseContactData.h"
#include "ui/forwardfail/ForwardFailListViewController.h"

namespace app {

namespace {

// An entry that is neither contact nor group becomes monostate instead of being skipped, so
// targetsOf keeps the length and order of its input.
ForwardModel::Target targetOf(const choose::Entry& entry) {
  if (const auto contact = choose::contactOf(entry)) return contact;
  if (const auto group = choose::groupOf(entry)) return group;
  return std::monostate{};
}

QList<ForwardModel::Target> targetsOf(const QList<choose::Entry>& entries) {
  QList<ForwardModel::Target> targets;
  for (const choose::Entry& entry : entries) targets.append(targetOf(entry));
  return targets;
}

// Drops monostate targets: contact, neither, group goes in as three targets and comes back as two
// entries.
QList<choose::Entry> entriesOf(const QList<ForwardModel::Target>& targets) {
  QList<choose::Entry> entries;
  for (const ForwardModel::Target& target : targets) {
    if (const auto* contact = std::get_if<std::shared_ptr<Contact>>(&target))
      entries.append(choose::Entry(*contact));
    else if (const auto* group = std::get_if<std::shared_ptr<GroupInfo>>(&target))
      entries.append(choose::Entry(*group));
  }
  return entries;
}

// A null row gives a null record, which the caller leaves out of the forward.
std::shared_ptr<MessageProtocol> recordOf(const forwarding::Message& message) {
  if (const auto* row = std::get_if<IMMessageUIModelPtr>(&message)) return *row ? (*row)->tag : nullptr;
  return std::get<std::shared_ptr<MessageProtocol>>(message);
}

// The chat base's forward (the chooser's targets) goes to the view's forwarding model.
void forwardThroughModel(BaseMessageViewController& base, const QList<choose::Entry>& targets, bool showSource,
                         const QList<forwarding::Message>& messages) {
  const std::shared_ptr<ForwardModel> model = base.forwardModel();
  if (!model) {
    DLogWarn("no forwarding model: nothing is forwarded");
    return;
  }
  QList<ForwardModel::RowPtr> rows;
  for (const forwarding::Message& message : messages)
    if (const auto record = recordOf(message)) rows.append(record);
  // Messages and failure handler are both set before the forward starts, since the model works
  // from them.
  model->setMessages(rows);
  // The targets the forward did not reach are listed in a window of this chat view.
  QPointer<BaseMessageViewController> weakBase(&base);
  // Failures may arrive after the chat view has closed; the weak pointer is then null and no
  // window opens.
  model->setFailedTargetsHandler([weakBase](const QList<ForwardModel::Target>& failed) {
    if (weakBase) ForwardFailListViewController::showInChat(*weakBase, entriesOf(failed));
  });
  model->forwardMessageWithContact(targetsOf(targets), showSource);
}

}  // namespace

void installForwardServices() {
  // Copies the current services and changes one member, so the chat base's other services stay as
  // they were.
  forwarding::Services base = BaseMessageForward::services();
  base.forwardMessages = forwardThroughModel;
  BaseMessageForward::setServices(std::move(base));

  // Each call makes a new model, so messages and failure handler are not shared between models.
  BaseMessageViewController::setForwardModelFactory([] { return std::make_shared<ForwardModel>(); });
}

}  // namespace app
