#pragma once
// Pieces the settings tests share: a language for the span of a scope, and renderings of a
// widget in English and in Burmese, whose long texts show clipping.
#include <QString>
#include <QWidget>
#include <functional>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"

namespace settingsuitest {

class LanguageScope {
 public:
  explicit LanguageScope(const QString& code) { BundleEx::setLanguage(code); }
  ~LanguageScope() { BundleEx::setLanguage(QStringLiteral("en")); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;
};

// Builds the widget once per language (texts are looked up when it is made) and saves
// "<name>-en" and "<name>-my".
inline void renderInTwoLanguages(const QString& name, const std::function<std::unique_ptr<QWidget>()>& make) {
  for (const QString& code : {QStringLiteral("en"), QStringLiteral("my")}) {
    const LanguageScope language(code);
    std::unique_ptr<QWidget> widget = make();
    widget->show();
    testsupport::saveSnapshot(widget.get(), name + QLatin1Char('-') + code);
  }
}

}  // namespace settingsuitest
