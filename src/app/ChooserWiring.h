#pragma once
// The contact and group chooser meets the places that ask for it from libraries below it: the
// one-to-one chat view's contact-card button (the chat base's contact chooser), the chat list's
// hand-over of a group to a new owner, and the chooser rows' avatar pictures. Registered once at
// start on the GUI thread.
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class Contact;
class QWidget;

namespace app {

void installChooserServices();

// The owner chooser the chat list asks for: the candidates only (no bots, groups, recent chats or
// favourites, no hideout), the confirm button titled `confirmTitle`, in a window titled `title`
// over `parent`; `onChosen` gets the chosen members once confirmed, after the window closed.
void showOwnerChooser(QWidget* parent, const QString& title, const QString& confirmTitle,
                      const QList<std::shared_ptr<Contact>>& candidates,
                      std::function<void(const QList<std::shared_ptr<Contact>>& chosen)> onChosen);

}  // namespace app
