#pragma once
// Opens the date and repeat picker as its owners do: an application-modal custom-title window
// with an empty title over `over`'s window, the panel (already given its options and delegate)
// as its content. The window does not block the event loop. Cancel or a valid Confirm closes it
// (after the panel has told its delegate); a closed window deletes itself and the panel, unless
// the owner takes the panel back first (takeContentViewController on didCloseWindow). GUI thread.
class CustomTittleWindowController;
class DNMRDatePickViewController;
class QWidget;

namespace datepickwindow {

CustomTittleWindowController* open(QWidget* over, DNMRDatePickViewController* panel);

}  // namespace datepickwindow
