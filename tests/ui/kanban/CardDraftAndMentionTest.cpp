// The card window's per-field drafts in the account's database and the comment box's "@" picker,
// with the start-up wiring installed as the program installs it.
#include <QFile>
#include <QTest>
#include <future>

#include "BoardCardViewTestSupport.h"
#include "app/CardDraftWiring.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/kanban/CardDraft.h"
#include "ui/foundation/IMTextView.h"
#include "ui/kanban/BoardCardViewHooks.h"
#include "ui/kanban/CardCommentMention.h"
#include "ui/posts/BVSinglePostMentionList.h"

using namespace cardviewtest;

namespace {

// Off the GUI thread, as the store's own queue runs it.
template <typename F>
auto offMain(F work) {
  // Starts a real thread and blocks until it is done, so work may capture the caller's locals by
  // reference.
  return std::async(std::launch::async, std::move(work)).get();
}

// Reads a draft straight from the store. A failed read gives "<failed>", which keeps it apart from
// the empty text of a draft that does not exist.
QString stored(const carddraft::CardKey& key, const QString& field) {
  return offMain([&] { return carddraft::readNow(key, field).value_or(QStringLiteral("<failed>")); });
}

// Builds a mention candidate. Without an edited name the field stays empty and the display name is
// the one that counts.
ContactPtr member(const QString& account, const QString& displayName, const QString& editName = {}) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = account;
  contact->displayName = displayName;
  contact->editDisplayName = editName;
  return contact;
}

// Card window tests with the draft and mention wiring installed. Drafts are written in the
// background, so a test calls settle before it reads one back with stored.
class CardDraftTest : public BoardCardViewTest {
 protected:
  void SetUp() override {
    BoardCardViewTest::SetUp();
    app::installCardDraftsAndMentions();
  }
  void TearDown() override {
    // The hooks are shared by the whole program, so they are emptied here; otherwise the wiring
    // would still act on card windows in later tests.
    boardCardViewHooks() = {};
    BoardCardViewTest::TearDown();
  }
  // Shows a card as the program does, with the recorder attached before anything can be reported
  // and the kanban set before the card. A null card opens the form for a new one.
  void open(BoardCardView& view, const KanbanDataPtr& board, const CardDataPtr& shown) {
    recorder.attach(view);
    view.setKanban(board);
    view.updateCard(shown, false);
    show(view);
  }
  // Every draft asked before has been written: a read on the store's queue answers after them.
  static void settle() {
    bool answered = false;
    // The key names no real card; only the place of this read in the queue matters.
    carddraft::read({QStringLiteral("alice"), 0, 0}, carddraft::kComment, [&](const QString&) { answered = true; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return answered; }));
  }
  Recorder recorder;
};

// Adds a kanban with people to mention and helpers that read and click the picker.
class CommentMentionTest : public CardDraftTest {
 protected:
  // Alice, the signed-in user, comes first, followed by at most six others in a fixed order; a
  // larger number is cut to six. Having her in the list lets the tests show that the picker leaves
  // her out.
  KanbanDataPtr withMembers(int others) {
    KanbanDataPtr board = kanban();
    board->mentionUsers = {member(QStringLiteral("alice"), QStringLiteral("Alice A"))};
    const QStringList names = {"Alan Wright", "Bob Brown", "Carol Alvarez", "Dan Dee", "Eve Ng", "Finn Hall"};
    for (int i = 0; i < others && i < names.size(); ++i)
      board->mentionUsers << member(QStringLiteral("user%1").arg(i), names.at(i));
    return board;
  }
  // Gives the display name even for a contact with an edited one, so a match on the edited name
  // still appears here under the display name.
  static QStringList shownNames(const CardCommentMention& picker) {
    QStringList names;
    for (const ContactPtr& contact : picker.mentioningContactSearchResults()) names << contact->displayName;
    return names;
  }
  // Asks for both, since a scroll area that is visible with no height shows nothing.
  static bool pickerVisible(const CardCommentMention& picker) {
    return picker.mentioningScrollView->isVisible() && picker.mentioningTableViewHeight() > 0;
  }
  static void clickRow(CardCommentMention& picker, int row) {
    BVSinglePostMentionList* list = picker.mentioningTableView;
    // visualRect is given in the viewport's coordinates, so the click has to go to the viewport
    // and not to the list itself.
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }
};

}  // namespace

TEST_F(CardDraftTest, DraftsAreKeptPerAccountKanbanCardAndFieldInTheAccountsDatabase) {
  // The three keys differ from this one in a single part each, the account or the kanban, so a
  // store that ignored that part would mix up their titles.
  const carddraft::CardKey alice{QStringLiteral("alice"), 900, 5001};
  const carddraft::CardKey bob{QStringLiteral("bob"), 900, 5001};
  const carddraft::CardKey otherKanban{QStringLiteral("alice"), 901, 5001};
  // A checklist item's draft is keyed by its id; one without an id by the type.
  EXPECT_EQ(carddraft::fieldKey(carddraft::kTodo, QStringLiteral("42")), QStringLiteral("42"));
  EXPECT_EQ(carddraft::fieldKey(carddraft::kTodo, QString()), QStringLiteral("todo"));
  EXPECT_EQ(carddraft::fieldKey(carddraft::kTitle, QStringLiteral("42")), QStringLiteral("title"));
  // EXPECT and not ASSERT inside, because ASSERT returns without a value and this lambda returns
  // an int.
  offMain([&] {
    EXPECT_TRUE(carddraft::saveNow(alice, QStringLiteral("title"), QStringLiteral("alice's title")));
    EXPECT_TRUE(carddraft::saveNow(bob, QStringLiteral("title"), QStringLiteral("bob's title")));
    EXPECT_TRUE(carddraft::saveNow(otherKanban, QStringLiteral("title"), QStringLiteral("another kanban")));
    EXPECT_TRUE(carddraft::saveNow(alice, QStringLiteral("42"), QStringLiteral("item 42")));
    return 0;
  });
  // The first four read back what was saved. The last three were never saved, for another item,
  // another field and another card, and must give an empty text and not "<failed>".
  const struct {
    carddraft::CardKey key;
    QString field;
    QString text;
  } cases[] = {
      {alice, QStringLiteral("title"), QStringLiteral("alice's title")},
      {bob, QStringLiteral("title"), QStringLiteral("bob's title")},
      {otherKanban, QStringLiteral("title"), QStringLiteral("another kanban")},
      {alice, QStringLiteral("42"), QStringLiteral("item 42")},
      {alice, QStringLiteral("43"), QStringLiteral("")},
      {alice, QStringLiteral("desc"), QStringLiteral("")},
      {{QStringLiteral("alice"), 900, 5002}, QStringLiteral("title"), QStringLiteral("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.key.account + QLatin1Char(' ') + c.field).toStdString());
    EXPECT_EQ(stored(c.key, c.field), c.text);
  }
  // An empty text leaves no draft.
  offMain([&] { return carddraft::saveNow(alice, QStringLiteral("title"), QString()); });
  EXPECT_EQ(stored(alice, QStringLiteral("title")), QStringLiteral(""));
  // Only alice's draft was cleared; bob's has the same kanban, card and field and has to stay.
  EXPECT_EQ(stored(bob, QStringLiteral("title")), QStringLiteral("bob's title"));
  // The text lives in the encrypted file only.
  QFile file(DataBaseManager::databasePathForAccount(QStringLiteral("bob")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Bob's draft is used because it is still stored at this point. Alice's title has been removed,
  // so not finding it would prove nothing.
  EXPECT_FALSE(file.readAll().contains("bob's title"));
}

TEST_F(CardDraftTest, AHalfTypedCommentSurvivesClosingAndReopeningTheCard) {
  const KanbanDataPtr board = kanban();
  {
    BoardCardView view;
    open(view, board, card());
    // The box needs the focus first: clearFocus on a box without it sends no focus-out event, and
    // so nothing would be kept.
    view.commentTextView->setFocus();
    QTest::keyClicks(view.commentTextView, QStringLiteral("half a thou"));
    // Leaving the box keeps the draft.
    view.commentTextView->clearFocus();
  }
  // The window is gone by now, but its write may still be waiting in the store's queue.
  settle();
  EXPECT_EQ(stored({QStringLiteral("alice"), 900, 5001}, carddraft::kComment), QStringLiteral("half a thou"));
  {
    BoardCardView view;
    open(view, board, card());
    ASSERT_TRUE(
        testsupport::spinUntil([&] { return view.commentTextView->toPlainText() == QLatin1String("half a thou"); }));
    // A reload of the card while the user types keeps what was typed since.
    view.commentTextView->setFocus();
    // Without this the new letters would go in wherever putting the draft back left the caret, and
    // not after "thou".
    view.commentTextView->moveCursor(QTextCursor::End);
    QTest::keyClicks(view.commentTextView, QStringLiteral("ght"));
    // Loading the card again may bring the draft back again. Putting "half a thou" over the box
    // would lose the "ght" just typed.
    view.updateCard(card(), false);
    settle();
    // Lets answers already delivered to the GUI thread run, so a late draft would show before the
    // text is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.commentTextView->toPlainText(), QStringLiteral("half a thought"));
    // Sending the comment clears its draft.
    view.onSendButton();
    settle();
    EXPECT_EQ(stored({QStringLiteral("alice"), 900, 5001}, carddraft::kComment), QStringLiteral(""));
  }
  // Another card of the kanban has no comment draft.
  BoardCardView other;
  // Same account and kanban, only the card id differs from 5001.
  open(other, board, card([](QJsonObject& data) { data.insert(QStringLiteral("cardId"), 5002); }));
  settle();
  QCoreApplication::processEvents();
  EXPECT_EQ(other.commentTextView->toPlainText(), QString());
}

TEST_F(CardDraftTest, TitleAndDescriptionDraftsGoBackIntoTheirEditorsOnlyWhenNotEmpty) {
  BoardCardView view;
  open(view, kanban(), card());
  CardMainCellView* cell = view.mainCell();
  ASSERT_TRUE(cell);
  // Remembered before any draft is asked for, to compare with at the end.
  const QString ownDesc = cell->descTextView->toPlainText();
  cell->saveDraftByType(QStringLiteral("title"), QString(), QStringLiteral("A better title"));
  // An empty text saves no draft, so the check for "desc" below finds nothing to put back.
  cell->saveDraftByType(QStringLiteral("desc"), QString(), QString());
  settle();
  view.checkDraft(QStringLiteral("title"), QString());
  view.checkDraft(QStringLiteral("desc"), QString());
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return cell->titleTextView->toPlainText() == QLatin1String("A better title"); }));
  // The title has arrived, but the answer for the description may not have; without this wait the
  // check below could pass too early.
  settle();
  QCoreApplication::processEvents();
  // An empty draft leaves the card's own text.
  EXPECT_EQ(cell->descTextView->toPlainText(), ownDesc);
  // The form of a new card keeps no drafts.
  BoardCardView create;
  open(create, kanban(), nullptr);
  create.mainCell()->saveDraftByType(QStringLiteral("title"), QString(), QStringLiteral("new card"));
  settle();
  // A card not yet created has no id, so a draft kept by mistake would be looked for under card 0.
  EXPECT_EQ(stored({QStringLiteral("alice"), 900, 0}, QStringLiteral("title")), QStringLiteral(""));
}

TEST_F(CommentMentionTest, AtSignOffersAllAndTheMembersButNeverTheUser) {
  BoardCardView view;
  open(view, withMembers(6), card());
  view.commentTextView->setFocus();
  QTest::keyClicks(view.commentTextView, QStringLiteral("@"));
  CardCommentMention* picker = CardCommentMention::find(view);
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->mentioningSearching());
  EXPECT_TRUE(pickerVisible(*picker));
  const QString all = foundation::localized(QStringLiteral("@all"));
  // "@all" leads, then the members in the kanban's order. Alice is missing although she is the
  // first of them.
  EXPECT_EQ(shownNames(*picker),
            (QStringList{all, "Alan Wright", "Bob Brown", "Carol Alvarez", "Dan Dee", "Eve Ng", "Finn Hall"}));
  // Five rows show; the rest scroll.
  EXPECT_EQ(picker->mentioningTableViewHeight(), 5 * 40 + 17);
  EXPECT_EQ(picker->mentioningTableView->height(), 217);
  testsupport::saveSnapshot(&view, QStringLiteral("card-comment-mention-picker"));
  // The user's own name never matches.
  QTest::keyClicks(view.commentTextView, QStringLiteral("Alice"));
  // "@Alice" is a full match for the user's own name and for no other entry, so the picker has
  // nothing left to show.
  EXPECT_FALSE(pickerVisible(*picker));
}

TEST_F(CommentMentionTest, TheAllEntryIsInTheUsersLanguage) {
  // Set before the window is built. The inner block destroys the window before the language is put
  // back.
  BundleEx::setLanguage(QStringLiteral("ja"));
  {
    BoardCardView view;
    open(view, withMembers(2), card());
    view.commentTextView->setFocus();
    QTest::keyClicks(view.commentTextView, QStringLiteral("@"));
    CardCommentMention* picker = CardCommentMention::find(view);
    ASSERT_TRUE(picker);
    // Written out instead of looked up with localized, so a missing translation would fail here.
    EXPECT_EQ(shownNames(*picker), (QStringList{QStringLiteral("@全員"), "Alan Wright", "Bob Brown"}));
    // Below five entries the height follows their number: three rows give 137.
    EXPECT_EQ(picker->mentioningTableViewHeight(), 3 * 40 + 17);
    testsupport::saveSnapshot(&view, QStringLiteral("card-comment-mention-picker-ja"));
  }
  BundleEx::setLanguage(QStringLiteral("en"));
}

TEST_F(CommentMentionTest, TheTypedTextFiltersAndABlankOrAnEmailAddressOpensNothing) {
  BoardCardView view;
  KanbanDataPtr board = withMembers(3);
  // Only the edited name "Kalle" contains "al"; "Zed Z" does not.
  board->mentionUsers << member(QStringLiteral("zed"), QStringLiteral("Zed Z"), QStringLiteral("Kalle"));
  open(view, board, card());
  view.commentTextView->setFocus();
  const QString all = foundation::localized(QStringLiteral("@all"));
  // The sign follows a letter directly, as in an address, so no search starts.
  QTest::keyClicks(view.commentTextView, QStringLiteral("mail a@b"));
  CardCommentMention* picker = CardCommentMention::find(view);
  ASSERT_TRUE(picker);
  EXPECT_FALSE(picker->mentioningSearching());
  EXPECT_FALSE(pickerVisible(*picker));

  view.commentTextView->clear();
  // Capitals on purpose: "AL" has to match "Alan" and also the "al" inside "Kalle", whatever the
  // case and position.
  QTest::keyClicks(view.commentTextView, QStringLiteral("hi @AL"));
  // The shown name counts: the edited one where there is one.
  QStringList expected{"Alan Wright", "Carol Alvarez", "Zed Z"};
  // Whether the "@all" entry matches depends on its text in the current language. In English it
  // does, giving four entries and a height of 177.
  if (all.contains(QStringLiteral("al"), Qt::CaseInsensitive)) expected.prepend(all);
  EXPECT_EQ(shownNames(*picker), expected);
  EXPECT_EQ(picker->mentioningTableViewHeight(), int(expected.size()) * 40 + 17);

  // No match hides the picker; deleting back to the sign offers everyone again.
  QTest::keyClicks(view.commentTextView, QStringLiteral("qq"));
  EXPECT_FALSE(pickerVisible(*picker));
  // The search stays on while the picker is hidden, which is what lets deleting bring it back.
  EXPECT_TRUE(picker->mentioningSearching());
  // Four steps take away "qq" and "AL" and leave "hi @".
  for (int i = 0; i < 4; ++i) QTest::keyClick(view.commentTextView, Qt::Key_Backspace);
  EXPECT_TRUE(pickerVisible(*picker));
  // "@all", three members and Zed; alice is not counted.
  EXPECT_EQ(picker->mentioningContactSearchResults().size(), 5);

  // A blank after the first name ends the mention.
  QTest::keyClicks(view.commentTextView, QStringLiteral("Bob"));
  EXPECT_TRUE(pickerVisible(*picker));
  QTest::keyClicks(view.commentTextView, QStringLiteral(" "));
  EXPECT_FALSE(pickerVisible(*picker));
  // "Bob " would still fit "Bob Brown", but the blank ends the search all the same.
  EXPECT_FALSE(picker->mentioningSearching());

  // On a second line only that line counts.
  view.commentTextView->setPlainText(QStringLiteral("hi @Bob"));
  // Setting the text does not leave the caret at its end, and the line break has to go after
  // "@Bob".
  view.commentTextView->moveCursor(QTextCursor::End);
  QTest::keyClick(view.commentTextView, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(view.commentTextView, QStringLiteral("and"));
  EXPECT_FALSE(pickerVisible(*picker));
  // The sign now stands after a blank on the second line, so a new search starts with "car" and
  // the "@Bob" above plays no part.
  QTest::keyClicks(view.commentTextView, QStringLiteral(" @car"));
  EXPECT_TRUE(pickerVisible(*picker));
  EXPECT_EQ(shownNames(*picker), QStringList{QStringLiteral("Carol Alvarez")});
}

TEST_F(CommentMentionTest, AClickInsertsTheChosenNameAndKeepsTheTextAfterTheCaret) {
  BoardCardView view;
  open(view, withMembers(3), card());
  view.commentTextView->setFocus();
  view.commentTextView->setPlainText(QStringLiteral("see  today"));
  QTextCursor caret = view.commentTextView->textCursor();
  // Position 4 lies between the two blanks, so there is text on both sides of the mention.
  caret.setPosition(4);
  // textCursor returns a copy; moving it has no effect on the box until it is set back.
  view.commentTextView->setTextCursor(caret);
  QTest::keyClicks(view.commentTextView, QStringLiteral("@bo"));
  CardCommentMention* picker = CardCommentMention::find(view);
  ASSERT_TRUE(picker);
  ASSERT_EQ(shownNames(*picker), QStringList{QStringLiteral("Bob Brown")});
  clickRow(*picker, 0);
  EXPECT_EQ(view.commentTextView->toPlainText(), QStringLiteral("see @Bob Brown  today"));
  // "@bo" began at 4 and is replaced by "@Bob Brown " with a blank at its end, 11 characters, so
  // the caret stands at 15. The second blank before "today" is the one that was there already.
  EXPECT_EQ(view.commentTextView->textCursor().position(), 15);
  // The click went to the list, yet the user must be able to go on typing in the box.
  EXPECT_TRUE(view.commentTextView->hasFocus());
  EXPECT_FALSE(pickerVisible(*picker));

  // "@all" inserts its localized text.
  view.commentTextView->moveCursor(QTextCursor::End);
  QTest::keyClicks(view.commentTextView, QStringLiteral(" @"));
  ASSERT_TRUE(pickerVisible(*picker));
  // Nothing is typed after the sign, so all entries are offered and the first row is "@all".
  clickRow(*picker, 0);
  const QString all = foundation::localized(QStringLiteral("@all"));
  EXPECT_EQ(view.commentTextView->toPlainText(), QStringLiteral("see @Bob Brown  today @") + all + QLatin1Char(' '));
  EXPECT_FALSE(pickerVisible(*picker));
}
