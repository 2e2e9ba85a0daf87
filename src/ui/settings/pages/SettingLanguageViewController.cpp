#include "ui/settings/pages/SettingLanguageViewController.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/UserDefaults.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/settings/pages/LanguageRelaunch.h"
#include "ui/settings/pages/SettingPageStyle.h"

using settingspages::ClickLabel;
using settingspages::SettingCheckButton;

namespace {
constexpr int kConfirmDelayMs = 100;
// Between a checkbox and its language's name.
constexpr int kNameGap = 10;
// Above and below a name's glyphs.
constexpr int kNamePadding = 5;

// Room for a name's glyphs as drawn, not only the font's line: Burmese vowel signs stand above
// and below the line and the medial "ra" reaches left of the letter's pen position. Answers the
// height the name needs.
int fitName(QLabel* label) {
  const QFontMetrics metrics(label->font());
  const QRect ink = metrics.tightBoundingRect(label->text());
  // The label centres the line of the fonts used (a fallback font's line is higher, with the
  // glyphs off its middle); a margin on one side moves the ink's middle onto the checkbox's.
  QTextLayout layout(label->text(), label->font());
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e6);
  layout.endLayout();
  const int down = qRound(line.height() / 2 - line.ascent() - (ink.top() + ink.height() / 2.0));
  label->setContentsMargins(qMax(0, -ink.left()), qMax(0, 2 * down), 0, qMax(0, -2 * down));
  // The ink, not the fallback font's line: Burmese lines are nearly twice as high as their glyphs.
  return qMax(metrics.height(), ink.height()) + 2 * kNamePadding;
}

QString codeAt(int index) {
  return InAppSettingManager::languageTable().value(index).toMap().value(QStringLiteral("code")).toString();
}

// The table's index of the language in use; matched on the table, not on the six-entry locale
// index, so that every offered language (Burmese too) finds its own option.
int currentIndex() {
  const QString code = InAppSettingManager::getUseSetCurrentLanguage().value(QStringLiteral("code")).toString();
  const QVariantList& table = InAppSettingManager::languageTable();
  for (int i = 0; i < table.size(); ++i) {
    if (table.at(i).toMap().value(QStringLiteral("code")).toString() == code) return i;
  }
  return -1;
}
}  // namespace

SettingLanguageViewController::SettingLanguageViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  widgetcolors::setBackground(this, palette::windowBackground());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 28, 32, 28);
  layout->setSpacing(8);
  const QVariantList& table = InAppSettingManager::languageTable();
  int rowHeight = 0;
  for (int i = 0; i < table.size(); ++i) {
    // The checkbox and the name side by side, as on the chat page: a name drawn by the button
    // itself sits a few points from the icon, and glyphs reaching left of their pen position
    // (Burmese) then touch it.
    auto* row = new QHBoxLayout;
    row->setSpacing(kNameGap);
    auto* button = new SettingCheckButton(QString(), this);
    button->setCheckable(false);
    // The checkbox spans the row's height, centred beside a name of any height.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* label = new ClickLabel(table.at(i).toMap().value(QStringLiteral("name")).toString(), this);
    label->setTextFormat(Qt::PlainText);
    settingspages::styleGrey(label);
    label->setWordWrap(false);
    widgetcolors::setTextColor(label, palette::mainText());
    rowHeight = qMax(rowHeight, fitName(label));
    connect(button, &QPushButton::clicked, this, [this, i] { selectLanguage(i, true); });
    connect(label, &ClickLabel::clicked, this, [this, i] { selectLanguage(i, true); });
    row->addWidget(button);
    row->addWidget(label, 1);
    layout->addLayout(row);
    buttons_.append(button);
    labels_.append(label);
  }
  // Every row as high as the tallest name, so the list keeps an even pitch.
  for (QLabel* label : labels_) label->setFixedHeight(rowHeight);
  layout->addStretch(1);
  original_ = currentIndex();
  setupInitOption();
}

void SettingLanguageViewController::selectLanguage(int index, bool ask) {
  for (int i = 0; i < buttons_.size(); ++i) {
    buttons_.at(i)->showImage(i == index ? settingspages::kRadioOn : settingspages::kRadioOff);
  }
  if (ask) showLanguageConfirm(foundation::localized(QStringLiteral("setting_lanugage_confirm")), codeAt(index));
}

void SettingLanguageViewController::setupInitOption() {
  if (original_ >= 0) {
    selectLanguage(original_, false);
  } else {
    for (SettingCheckButton* button : buttons_) button->showImage(settingspages::kRadioOff);
  }
}

int SettingLanguageViewController::markedIndex() const {
  for (int i = 0; i < buttons_.size(); ++i) {
    if (buttons_.at(i)->imageName() == settingspages::kRadioOn) return i;
  }
  return -1;
}

void SettingLanguageViewController::setPreferenceLanguage(const QString& code) {
  platform::UserDefaults& defaults = platform::UserDefaults::standard();
  defaults.setObject(QVariantList{code}, QString::fromLatin1(InAppSettingManager::kAppleLanguages));
  defaults.synchronize();
}

void SettingLanguageViewController::showLanguageConfirm(const QString& message, const QString& code) {
  // A press while a confirmation is on its way or up is dropped.
  if (asking_ || alertWindowController()) return;
  asking_ = true;
  QPointer<SettingLanguageViewController> self(this);
  QTimer::singleShot(kConfirmDelayMs, this, [self, message, code] {
    if (!self) return;
    self->showConfirm(message, false, [self, code](PopupAlertViewController*, qint32 index) {
      if (!self) return;
      self->asking_ = false;
      if (index == 1) {
        self->setupInitOption();
        return;
      }
      setPreferenceLanguage(code);
      settingspages::relaunchProgram();
    });
    if (!self->alertWindowController()) self->asking_ = false;
  });
}
