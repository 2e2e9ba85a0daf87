// The one-line and multi-line edit fields: limits (refused whole in one, cut at a character
// boundary in the other), line feeds, Enter, the title row, the growing box, the display
// states of both styles and the editing reports.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>

#include "../SettingsUiTestSupport.h"
#include "ui/foundation/CheckFocusTextField.h"
#include "ui/foundation/CursorButton.h"
#include "ui/settings/fields/SettingInputBox.h"
#include "ui/settings/fields/SettingInputTextView.h"
#include "ui/settings/fields/SettingInputView.h"

namespace {

// Every report a field makes.
struct Reports {
  QStringList changes;
  int starts = 0;
  int ends = 0;
  int enters = 0;
  int exceeded = 0;

  void attach(SettingInputView& field) {
    field.delegate.inputViewTextChange = [this](const QString& text, SettingInputView*) { changes.append(text); };
    field.delegate.inputViewStartEditing = [this](SettingInputView*) { ++starts; };
    field.delegate.inputViewEndEditing = [this](SettingInputView*) { ++ends; };
    field.delegate.exceedTextLimitation = [this] { ++exceeded; };
  }
};

void paste(QWidget* target, const QString& text) {
  QApplication::clipboard()->setText(text);
  QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
}

class SettingInputFieldsTest : public ::testing::Test {
 protected:
  // A field of either kind in a shown, active window, editable in style 0.
  template <class Field>
  Field* make(qint64 limit, const QString& title = QStringLiteral("Name")) {
    auto* field = new Field(&window_);
    static_cast<QVBoxLayout*>(window_.layout())->insertWidget(0, field);
    field->setCanEdit(true);
    field->setTitle(title, QString(), limit, QStringLiteral("Type here"));
    reports_.attach(*field);
    window_.resize(420, 300);
    window_.show();
    QApplication::setActiveWindow(&window_);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
    return field;
  }

  void SetUp() override { new QVBoxLayout(&window_); }

  QWidget window_;
  Reports reports_;
};

}  // namespace

TEST_F(SettingInputFieldsTest, OneLineRefusesTheKeystrokePastTheLimitAndAnOverlongPaste) {
  auto* field = make<SettingInputView>(60);
  CheckFocusTextField* text = field->inputTextField;
  text->setFocus();
  QTest::keyClicks(text, QString(60, QLatin1Char('x')));
  EXPECT_EQ(field->getContent().size(), 60);
  EXPECT_EQ(field->counLabel->text(), QStringLiteral("60/60"));
  EXPECT_EQ(reports_.exceeded, 0);
  QTest::keyClick(text, Qt::Key_Y);
  QTest::keyClick(text, Qt::Key_Y);
  EXPECT_EQ(field->getContent(), QString(60, QLatin1Char('x')));
  EXPECT_EQ(reports_.exceeded, 2) << "once per refused keystroke";
  EXPECT_EQ(reports_.changes.size(), 60);

  field->setContent(QString());
  paste(text, QString(70, QLatin1Char('p')));
  EXPECT_TRUE(field->getContent().isEmpty()) << "an over-long paste inserts nothing";
}

TEST_F(SettingInputFieldsTest, TextSetInCodeIsShownWholeWithItsCount) {
  auto* line = make<SettingInputView>(60);
  line->setContent(QString(80, QLatin1Char('a')));
  EXPECT_EQ(line->getContent().size(), 80);
  EXPECT_EQ(line->counLabel->text(), QStringLiteral("80/60"));
  auto* multi = make<SettingInputTextView>(60);
  multi->setContent(QString(80, QLatin1Char('a')));
  EXPECT_EQ(multi->getContent().size(), 80);
  EXPECT_EQ(multi->counLabel->text(), QStringLiteral("80/60"));
}

TEST_F(SettingInputFieldsTest, MultiLinePasteOverTheLimitIsCutAndReported) {
  auto* field = make<SettingInputTextView>(200);
  field->textView->setFocus();
  paste(field->textView, QString(300, QLatin1Char('q')));
  EXPECT_EQ(field->getContent(), QString(200, QLatin1Char('q')));
  EXPECT_EQ(field->counLabel->text(), QStringLiteral("200/200"));
  ASSERT_FALSE(reports_.changes.isEmpty());
  EXPECT_EQ(reports_.changes.last().size(), 200);
}

TEST_F(SettingInputFieldsTest, MultiLineCutNeverSplitsACharacter) {
  // Cutting inside an emoji, a flag or a letter with its accent keeps only whole characters.
  struct Case {
    QString text;
    qint64 limit;
    QString kept;
  };
  const QString face = QStringLiteral("\U0001F600");                                    // two units
  const QString flag = QStringLiteral("\U0001F1F2\U0001F1F2");                          // four units, one character
  const QString accented = QStringLiteral("e\u0301");                                   // two units, one character
  const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");  // eight units
  const QList<Case> cases{
      {QStringLiteral("ab") + face, 3, QStringLiteral("ab")},
      {QStringLiteral("ab") + face, 4, QStringLiteral("ab") + face},
      {QStringLiteral("a") + flag, 3, QStringLiteral("a")},
      {QStringLiteral("a") + accented + QStringLiteral("z"), 2, QStringLiteral("a")},
      {family + QStringLiteral("x"), 7, QString()},
      {QStringLiteral("plain"), 3, QStringLiteral("pla")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SettingInputTextView::cutToLimit(c.text, c.limit), c.kept) << c.text.toStdString();

  auto* field = make<SettingInputTextView>(3);
  field->textView->setFocus();
  paste(field->textView, QStringLiteral("ab") + face);
  EXPECT_EQ(field->getContent(), QStringLiteral("ab"));
  EXPECT_EQ(field->counLabel->text(), QStringLiteral("2/3"));
}

TEST_F(SettingInputFieldsTest, PastedLineFeedsRemovedOnlyWhenDisabled) {
  auto* line = make<SettingInputView>(60);
  line->setDisableNewline(true);
  line->inputTextField->setFocus();
  paste(line->inputTextField, QStringLiteral("two\nwords"));
  EXPECT_EQ(line->getContent(), QStringLiteral("twowords"));

  auto* multi = make<SettingInputTextView>(60);
  multi->setDisableNewLine(true);
  multi->textView->setFocus();
  paste(multi->textView, QStringLiteral("two\nwords"));
  EXPECT_EQ(multi->getContent(), QStringLiteral("twowords"));
  // Allowed again: the pasted line feed stays.
  multi->setDisableNewLine(false);
  multi->setContent(QString());
  paste(multi->textView, QStringLiteral("two\nwords"));
  EXPECT_EQ(multi->getContent(), QStringLiteral("two\nwords"));
}

TEST_F(SettingInputFieldsTest, EnterInBothFields) {
  auto* multi = make<SettingInputTextView>(60);
  multi->delegate.inputViewDidPressEnter = [this](SettingInputView*) { ++reports_.enters; };
  multi->textView->setFocus();
  QTest::keyClicks(multi->textView, QStringLiteral("hi"));
  QTest::keyClick(multi->textView, Qt::Key_Return);
  EXPECT_EQ(multi->getContent(), QStringLiteral("hi\n")) << "line feeds allowed: Enter inserts one";
  EXPECT_EQ(reports_.enters, 0);
  multi->setDisableNewLine(true);
  QTest::keyClick(multi->textView, Qt::Key_Return);
  EXPECT_EQ(multi->getContent(), QStringLiteral("hi\n"));
  EXPECT_EQ(reports_.enters, 1);

  auto* line = make<SettingInputView>(60);
  int lineEnters = 0;
  bool reachedWindow = false;
  line->delegate.inputViewDidPressEnter = [&](SettingInputView*) { ++lineEnters; };
  QObject::connect(line->inputTextField, &QLineEdit::returnPressed, [&] { reachedWindow = true; });
  line->inputTextField->setFocus();
  QTest::keyClick(line->inputTextField, Qt::Key_Return);
  EXPECT_EQ(lineEnters, 1);
  EXPECT_FALSE(reachedWindow) << "the field swallows Enter after reporting it";
}

TEST_F(SettingInputFieldsTest, TitleRowHeightAndBoxHeight) {
  auto* untitled = make<SettingInputView>(10, QString());
  EXPECT_EQ(untitled->topLabelH(), 0);
  auto* titled = make<SettingInputView>(10, QStringLiteral("x"));
  EXPECT_EQ(titled->topLabelH(), 20);

  auto* multi = make<SettingInputTextView>(5000);
  EXPECT_EQ(multi->boxHeight(), 40) << "no maximum height yet";
  multi->setTextViewMaxHeight(120);
  multi->setContent(QString());
  EXPECT_EQ(multi->boxHeight(), 57);
  QString lines;
  for (int i = 0; i < 40; ++i) lines += QStringLiteral("line %1\n").arg(i);
  multi->setContent(lines);
  EXPECT_EQ(multi->boxHeight(), 160);
  multi->setContent(QStringLiteral("one\ntwo\nthree"));
  EXPECT_GT(multi->boxHeight(), 57);
  EXPECT_LT(multi->boxHeight(), 160);
}

TEST_F(SettingInputFieldsTest, DisplayStatesOfBothStyles) {
  SettingInputView field;
  // Created: plain, not editable, no counter, no edit button.
  EXPECT_TRUE(field.inputTextField->isReadOnly());
  EXPECT_TRUE(field.counLabel->isHidden());
  EXPECT_TRUE(field.editButton->isHidden());
  field.setCanEdit(true);
  EXPECT_FALSE(field.inputTextField->isReadOnly());
  EXPECT_EQ(field.view->borderWidth(), 1);
  EXPECT_EQ(field.view->background(), QColor(0xf0, 0xf1, 0xf7));
  EXPECT_FALSE(field.counLabel->isHidden());
  field.setCanEdit(false);
  EXPECT_EQ(field.view->background().alpha(), 0);
  EXPECT_EQ(field.view->borderWidth(), 0);

  SettingInputTextView multi;
  EXPECT_TRUE(multi.textView->isReadOnly());
  EXPECT_EQ(multi.textView->textInteractionFlags(), Qt::NoTextInteraction);
  multi.setInputViewStyle(1);
  multi.setCanEdit(false);
  EXPECT_FALSE(multi.editButton->isHidden()) << "style 1 shows the edit button whatever canEdit says";
  multi.onEditButton();
  EXPECT_FALSE(multi.textView->isReadOnly());
  EXPECT_TRUE(multi.textView->textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_EQ(multi.view->borderWidth(), 1);
  EXPECT_TRUE(multi.editButton->isHidden());
  multi.endEditing();
  EXPECT_TRUE(multi.textView->isReadOnly());
  EXPECT_EQ(multi.textView->textInteractionFlags(), Qt::NoTextInteraction);
  EXPECT_TRUE(multi.counLabel->isHidden());
  EXPECT_FALSE(multi.editButton->isHidden());
}

TEST_F(SettingInputFieldsTest, StyleOneReportsEditingOnlyAfterTheEditButton) {
  auto* field = new SettingInputView(&window_);
  window_.layout()->addWidget(field);
  field->setInputViewStyle(1);
  field->setCanEdit(true);
  field->setTitle(QStringLiteral("Name"), QStringLiteral("Ann"), 20, QString());
  reports_.attach(*field);
  auto* other = new QLineEdit(&window_);
  window_.layout()->addWidget(other);
  window_.show();
  QApplication::setActiveWindow(&window_);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));

  QTest::mouseClick(field->inputTextField, Qt::LeftButton);
  EXPECT_EQ(reports_.starts, 0) << "clicking the read-only text does not start editing";
  other->setFocus();
  QTest::mouseClick(field->editButton, Qt::LeftButton);
  EXPECT_GE(reports_.starts, 1);
  EXPECT_TRUE(field->inputTextField->hasFocus());
  EXPECT_FALSE(field->counLabel->isHidden());
  field->endEditing();
  EXPECT_EQ(reports_.ends, 1);
  EXPECT_TRUE(field->counLabel->isHidden());
  EXPECT_TRUE(field->inputTextField->isReadOnly());
  EXPECT_EQ(field->view->borderWidth(), 0);
}

TEST_F(SettingInputFieldsTest, FieldsRenderedInTwoLanguages) {
  settingsuitest::renderInTwoLanguages(QStringLiteral("settings-fields"), [] {
    auto host = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(host.get());
    auto* line = new SettingInputView(host.get());
    line->setCanEdit(true);
    line->setTitle(foundation::localized(QStringLiteral("Chat Wallpaper")), QStringLiteral("Ann Lee"), 60, QString());
    layout->addWidget(line);
    auto* multi = new SettingInputTextView(host.get());
    multi->setTextViewMaxHeight(120);
    multi->setCanEdit(true);
    multi->setTitle(foundation::localized(QStringLiteral("desc_send_read_receipts")),
                    foundation::localized(QStringLiteral("desc_send_read_receipts")), 200, QString());
    layout->addWidget(multi);
    auto* readOnly = new SettingInputView(host.get());
    readOnly->setInputViewStyle(1);
    readOnly->setCanEdit(true);
    readOnly->setTitle(QString(), QStringLiteral("read only until edited"), 60, QString());
    layout->addWidget(readOnly);
    layout->addStretch(1);
    host->resize(420, 300);
    return host;
  });
}
