// The lifetime picker (built with the shell's alert base) rendered in two languages.
#include <gtest/gtest.h>

#include "../SettingsUiTestSupport.h"
#include "ui/foundation/BVSelectOptionViewController.h"

TEST(LifetimePickerRenderingTest, RenderedInTwoLanguages) {
  settingsuitest::renderInTwoLanguages(QStringLiteral("settings-picker"),
                                       [] { return std::make_unique<BVSelectOptionViewController>(); });
}
