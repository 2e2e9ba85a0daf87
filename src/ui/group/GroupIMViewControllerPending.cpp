// SCAFFOLDING FOR PARALLEL WORK, NEVER LANDS: the entry points one part calls in another that is
// being built at the same time. Each part deletes its own entries here as it defines them.
#include "core/foundation/Log.h"
#include "ui/group/GroupHeadMenu.h"

#define PENDING(name) DLogWarn("group view: %@ is being built", QStringLiteral(name))

// Group menu, wallpaper, dropped files.
void GroupHeadMenu::onGalleryButton() {
  PENDING("gallery");
}
void GroupHeadMenu::openKanbn() {
  PENDING("kanban");
}
void GroupHeadMenu::closeAllSubWindow() {
  PENDING("close sub-windows");
}
