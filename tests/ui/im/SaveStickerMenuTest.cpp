// "Save sticker" in the one-to-one view's message menu with the chat base's rule: offered for a
// sticker users made, not for a shop sticker; the menu rendered in two languages.
#include <QAction>
#include <QJsonDocument>
#include <QMenu>

#include "MessageMenuTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/chat/BaseMessageViewController.h"

namespace imtest {
namespace {

// Makes two messages of kind 33 that differ in product and sticker id, then compares the menu
// entries each one gets. The same menu is then opened for the first message in two languages,
// photographed, searched for its action and closed. The language is set outside the view, so the
// test puts it back at its end.
QString stickerPayload(qint64 product, const QString& stickerId) {
  return QString::fromUtf8(
      QJsonDocument(QJsonObject{{"productId", product}, {"stickerId", stickerId}}).toJson(QJsonDocument::Compact));
}

TEST_F(MessageMenuTest, SaveStickerIsOfferedForUsersStickers) {
  IMViewController& vc = loadedView();
  showView();
  const IMMessageUIModelPtr custom = rowOf(vc, message(1, 33, false, 60, 2, stickerPayload(9999, "st3_bobs")));
  const IMMessageUIModelPtr shop = rowOf(vc, message(2, 33, false, 60, 2, stickerPayload(12, "st1_x")));
  EXPECT_TRUE(entries(vc, modelOf(custom)).contains(QStringLiteral("Save sticker")));
  EXPECT_FALSE(entries(vc, modelOf(shop)).contains(QStringLiteral("Save sticker")));

  for (const QString& language : {QStringLiteral("en"), QStringLiteral("zh-Hant")}) {
    SCOPED_TRACE(language.toStdString());
    BundleEx::setLanguage(language);
    vc.messageMenu().createMenuAndShowByUImodel(modelOf(custom), QString());
    QMenu* menu = vc.messageMenu().menuForTesting();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(testsupport::spinUntil([&] { return menu->isVisible(); }));
    testsupport::saveSnapshot(menu, QStringLiteral("message-menu-save-sticker-") + language);
    // The action's text follows the language set above, so the search compares with the localized
    // title, not the English key.
    QAction* save = nullptr;
    for (QAction* item : menu->actions())
      if (item->text() == foundation::localized(QStringLiteral("Save sticker"))) save = item;
    EXPECT_TRUE(save);
    menu->close();
    // Waiting until no menu is held keeps the next language from finding the one just closed.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.messageMenu().menuForTesting(); }));
  }
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
}  // namespace imtest
