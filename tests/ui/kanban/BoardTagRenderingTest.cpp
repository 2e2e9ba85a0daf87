// Renderings of the label window in two languages: the list with ticks and a search, and the
// editor over it.
#include "BoardTagTestFixture.h"

namespace labeltest {
namespace {

TEST_F(LabelWindowTest, RendersTheListAndTheEditorInTwoLanguages) {
  for (const char* language : {"en", "ja"}) {
    SCOPED_TRACE(language);
    BundleEx::setLanguage(QString::fromLatin1(language));
    const bool ja = QLatin1String(language) == QLatin1String("ja");
    const QList<qint64> ids =
        seedLabels({QJsonObject{{"title", ja ? "至急" : "Urgent"}, {"color", 5}},
                    QJsonObject{{"title", ja ? "後で対応" : "Later"}, {"color", 3}},
                    QJsonObject{{"title", ja ? "デザインレビュー" : "Design review"}, {"color", 14}},
                    QJsonObject{{"title", ja ? "顧客からの問い合わせと見積もりの確認事項"
                                             : "Questions from the customer about the quote"},
                                {"color", 19}},
                    QJsonObject{{"title", ja ? "バグ" : "Bug"}, {"color", 1}},
                    QJsonObject{{"title", ja ? "アイデア" : "Idea"}, {"color", 10}}});
    open({ids.at(0), ids.at(3)});
    testsupport::saveSnapshot(window.get(), QStringLiteral("KanbanLabels-list-%1").arg(language));

    QTest::mouseClick(view->createTagButton(), Qt::LeftButton);
    // Typed text is ASCII only in Qt Test: the name is put in directly.
    view->editTagTextView()->insertPlainText(ja ? QStringLiteral("新しいタスク") : QStringLiteral("Needs review"));
    QTest::mouseClick(view->colorItems().at(4), Qt::LeftButton);
    testsupport::saveSnapshot(window.get(), QStringLiteral("KanbanLabels-editor-%1").arg(language));
    view->setDelegate(nullptr);
    window.reset();
    view = nullptr;
  }
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
}  // namespace labeltest
