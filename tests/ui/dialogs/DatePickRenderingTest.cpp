// Renderings of the date and repeat picker for each purpose, the repeat kinds and the refusal of
// a repeat without an end, in English, Japanese and Burmese; every shown label must fit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include "DatePickTestSupport.h"
#include "LabelFit.h"
#include "TestSupport.h"

using datepicktest::Language;
using datepicktest::opening;
using datepicktest::Panel;

namespace {

struct Scene {
  const char* name;
  qint64 purpose;
  bool repeat;
  bool notify;
  qint64 repeatIndex;
  bool refused;
};

TEST(DatePickRendering, EachPurposeAndRepeatKindInThreeLanguages) {
  const Scene scenes[] = {
      {"message_once", 0, true, false, 0, false},
      {"message_weekly", 0, true, false, 2, false},
      {"reminder", 1, false, false, 0, false},
      {"due_date_notify", 2, false, true, 0, false},
      {"message_repeat_refused", 0, true, false, 1, true},
  };
  for (const char* code : {"en", "ja", "my"}) {
    Language language(QString::fromLatin1(code));
    for (const Scene& scene : scenes) {
      const QString name =
          QStringLiteral("datepick_%1_%2").arg(QString::fromLatin1(scene.name), QString::fromLatin1(code));
      SCOPED_TRACE(name.toStdString());
      Panel panel;
      panel.view.setDatePickFor(scene.purpose);
      panel.view.setShowRepeatOption(scene.repeat);
      panel.view.setShowNotifyMembers(scene.notify);
      panel.show();
      if (scene.repeatIndex != 0) {
        panel.view.repeatPopupBtn()->setCurrentIndex(static_cast<int>(scene.repeatIndex));
        panel.view.onSelectRepeatBtn();
      }
      if (scene.repeatIndex == 2) panel.view.endDatePicker()->setDate(opening().date().addDays(28));
      if (scene.refused) {
        // On the last day, later than any end may be.
        panel.pick(opening().date().addDays(360), QTime(23, 0));
        panel.confirm();
        ASSERT_FALSE(panel.view.refusalText().isEmpty());
      }
      panel.view.resize(panel.view.sizeHint());
      // The layouts settle as they would before the next paint, and the panel keeps its width.
      QApplication::processEvents();
      EXPECT_EQ(panel.view.width(), panel.view.sizeHint().width());
      EXPECT_EQ(testsupport::labelOverflows(panel.view), QStringList());
      EXPECT_FALSE(testsupport::saveSnapshot(&panel.view, name).isNull());
    }
  }
}

}  // namespace
