/*
 * Switches the chooser's filters, sets its button title and candidate list, and calls
 * reloadDataSource() last, once all those settings are in place.
 */
#include "ui/forward/OwnerChooserSetup.h"

#include "core/rooms/Contact.h"
#include "ui/forward/ChooseContactViewController.h"

namespace choose {

void setupOwnerChooser(ChooseContactViewController& chooser, const QList<std::shared_ptr<Contact>>& candidates,
                       const QString& confirmTitle) {
  chooser.chooseType = kChooseTypeAll;
  chooser.hideBot = true;
  chooser.hideGroup = true;
  chooser.hideRecent = true;
  chooser.showSBcontact = false;
  chooser.hideFavorite = true;
  chooser.setConfirmButtonStr(confirmTitle);
  QList<Entry> entries;
  // Null candidates are dropped: a, null, b gives a, b; order and duplicates stay.
  for (const auto& candidate : candidates)
    if (candidate) entries.append(candidate);
  chooser.contacts = entries;
  chooser.reloadDataSource();
}

}  // namespace choose
