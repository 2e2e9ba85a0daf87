// Names other people choose (a kanban's title, a list's name, a card creator's name) show as the
// characters typed: markup in them is neither drawn nor followed (no picture is loaded).
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

#include "BoardHomeViewTestSupport.h"
#include "KanbanTestCards.h"
#include "TestSupport.h"
#include "core/session/LoginManager.h"
#include "ui/kanban/BoardHomeView.h"
#include "ui/kanban/CardInListCellView.h"
#include "ui/kanban/CardProfileView.h"

namespace {

// Markup that rich text would draw as one short italic word.
const QString kHostile = QStringLiteral("<i>Trip</i><br><b>x</b>");

// Whether the label shows the text character by character: as wide as the text itself in its font.
bool showsLiterally(const QLabel* label, const QString& text) {
  if (!label || label->text() != text) return false;
  const int width = QFontMetrics(label->font()).horizontalAdvance(text);
  return label->sizeHint().width() >= width && label->sizeHint().height() < 2 * label->fontMetrics().height();
}

TEST(KanbanNamesAsTextTest, TitlesListNamesAndCreatorNamesShowTheirMarkupAsTyped) {
  // The kanban window's title.
  BoardHomeView board;
  board.resize(1200, 700);
  board.show();
  const KanbanDataPtr kanban = boardviewtest::fixtureKanban();
  kanban->displayTitle = kHostile;
  board.setupWithKanbanData(kanban);
  QLabel* title = nullptr;
  for (QLabel* label : board.findChildren<QLabel*>())
    if (label->text() == kHostile) title = label;
  EXPECT_TRUE(showsLiterally(title, kHostile)) << "the kanban's title";

  // A card's list row.
  CardInListCellView row;
  row.setupInListButtonLabelWithString(kHostile);
  EXPECT_TRUE(showsLiterally(row.inListButtonLabel, kHostile)) << "the list's name";

  // A card creator's name (the signed-in user's own, read at once).
  LoginManager& login = LoginManager::instance();
  const QString account = login.loginAccountName();
  const QString display = login.loginDisplayName();
  ASSERT_TRUE(login.setLoginAccountName(QStringLiteral("names-test")));
  ASSERT_TRUE(login.setLoginDisplayName(kHostile));
  CardProfileView profile;
  auto card = kanbantest::card(QStringLiteral("Card"));
  card->creatorName = QStringLiteral("names-test");
  profile.setCardData(card);
  EXPECT_TRUE(showsLiterally(profile.createrNameLabel, kHostile)) << "the creator's name";
  login.setLoginDisplayName(display);
  login.setLoginAccountName(account);
}

}  // namespace
