#pragma once
// The report window a chat's settings menu opens: made once per view, then shown again with the
// same target (both live as long as the view).
#include <QPointer>
#include <QWidget>
#include <functional>

class BaseMessageViewController;
class CustomTittleWindowController;

namespace chathead {

// `make` gives the window's content, or null when reporting is not available.
void showReport(BaseMessageViewController& view, QPointer<CustomTittleWindowController>& window,
                QPointer<QWidget>& content, const std::function<QWidget*()>& make);

}  // namespace chathead
