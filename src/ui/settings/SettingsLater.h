#pragma once
// Pages of the settings window that are built elsewhere: one maker per page, each making the
// page anew when its row is chosen. A maker that is unset, or that makes nothing, leaves the
// right pane empty (logged). Registered once at start on the GUI thread.
#include <functional>

class QWidget;

namespace settingslater {

using PageMaker = std::function<QWidget*()>;

struct Later {
  PageMaker aboutPage;         // page 3
  PageMaker feedbackPage;      // page 5
  PageMaker notificationPage;  // page 7
  PageMaker blockListPage;     // page 8
  PageMaker chatPage;          // page 9
  PageMaker languagePage;      // page 10
  PageMaker appearancePage;    // page 11
  PageMaker shortcutPage;      // page 12
};

void setLater(Later later);
const Later& later();

}  // namespace settingslater
