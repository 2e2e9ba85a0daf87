#pragma once
// The chooser as it offers a group's new owner: people only (no bots, groups, recent chats,
// favourites or hideout), the given candidates in their order, and a confirm button with the
// given title. Each opening starts with nothing selected.
#include <QList>
#include <QString>
#include <memory>

class ChooseContactViewController;
class Contact;

namespace choose {

void setupOwnerChooser(ChooseContactViewController& chooser, const QList<std::shared_ptr<Contact>>& candidates,
                       const QString& confirmTitle);

}  // namespace choose
