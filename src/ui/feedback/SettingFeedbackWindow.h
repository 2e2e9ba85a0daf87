#pragma once
// The feedback page in a custom-title window of its own, titled "title_feedback": made at the
// first call, shown again (and brought to the front) at every later one. Stands in until the
// settings window holds the page. GUI thread only.
class CustomTittleWindowController;
class SettingFeedbackViewController;

namespace feedbackwindow {

CustomTittleWindowController* showFeedbackWindow();
// The page of the window made by showFeedbackWindow() (null before, or once it is gone).
SettingFeedbackViewController* feedbackPage();

}  // namespace feedbackwindow
