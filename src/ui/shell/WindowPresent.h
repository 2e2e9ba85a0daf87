#pragma once
// How the areas' own windows come up and go: made once with their content, shown over the window
// they were asked from, closed and forgotten.
#include <QPointer>
#include <QString>

#include "ui/shell/CustomTittleWindowController.h"

class QWidget;

namespace windowpresent {

// Which moves of a window that is already showing are kept.
enum class Place {
  // Centred over the asking window every time.
  Centre,
  // Centred only when it is not showing yet; the user's place stays.
  CentreWhenHidden,
};

// `window` in front and active, centred over `over`'s window when that one shows (not over itself),
// inside the screen.
void present(QWidget* window, QWidget* over, Place place);

// Shows `content` in the window as an application-modal window over `host`'s window (hidden false), or
// closes the window, which ends its modal run (hidden true).
void runModal(CustomTittleWindowController* window, QWidget* content, bool hidden, const QWidget* host);

// Closes the window and deletes it later; the pointer is cleared.
void closeAndDrop(QPointer<CustomTittleWindowController>& window);

// A titled window (owned by `parent` when given) showing `content`, kept in the two pointers.
template <class Content>
CustomTittleWindowController* adopt(QPointer<CustomTittleWindowController>& window, QPointer<Content>& contentSlot,
                                    const QString& title, Content* content, QWidget* parent = nullptr) {
  auto* made = new CustomTittleWindowController(title, parent);
  made->setContentViewController(content);
  window = made;
  contentSlot = content;
  return made;
}

// The window deleted once closed, by its own close button or by its content
// (`closeWindowCompletion`).
template <class Content>
void deleteWhenClosed(CustomTittleWindowController* window, Content* content) {
  QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
  QPointer<CustomTittleWindowController> weak(window);
  content->closeWindowCompletion = [weak] {
    if (weak) weak->deleteLater();
  };
}

}  // namespace windowpresent
