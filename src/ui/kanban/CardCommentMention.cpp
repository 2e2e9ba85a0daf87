/*
 * Turns the text in front of the comment box's caret into a list of contacts and writes the
 * clicked one back into the box. Each run of textViewDidChangeSelection recomputes the search from
 * scratch; the filter then fills the list, sets its height and shows or hides the panel. A click
 * goes to apendContactDisplayNameToTextView, whose caret move leads back into the same trigger.
 * The panel's widgets sit in the view's comment area, while the search flag, the results and the
 * height are kept here.
 */
#include "ui/kanban/CardCommentMention.h"

#include <QBoxLayout>
#include <QTextCursor>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardCardView.h"
#include "ui/posts/BVSinglePostMentionList.h"

namespace {

const QString kObjectName = QStringLiteral("cardCommentMention");
const QString kAllKey = QStringLiteral("@all");
const QString kTopLineColor = QStringLiteral(DNMR_HEX_SEPARATOR);

// The name the row shows.
QString shownNameOf(const Contact& contact) {
  // An empty name falls through to the next one, so a contact with only an account name can still
  // be found. The typed text is matched against this result.
  if (!contact.editDisplayName.isEmpty()) return contact.editDisplayName;
  if (!contact.displayName.isEmpty()) return contact.displayName;
  return contact.accountName;
}

}  // namespace

CardCommentMention::CardCommentMention(BoardCardView& view) : QObject(&view), view_(view) {
  setObjectName(kObjectName);
  // Under the box, at the end of the comment area's column.
  mentioningScrollView = new QWidget(view.commentContentView);
  auto* column = new QVBoxLayout(mentioningScrollView);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  mentioningTopLineView = new QWidget(mentioningScrollView);
  mentioningTopLineView->setFixedHeight(1);
  column->addWidget(mentioningTopLineView);
  mentioningTableView = new BVSinglePostMentionList(mentioningScrollView);
  mentioningTableView->setFocusPolicy(Qt::NoFocus);  // typing goes on in the box
  column->addWidget(mentioningTableView, 1);
  // The cast gives null for a layout that is not a box layout; the panel is then still a child of
  // the comment area, but no layout places it.
  if (auto* layout = qobject_cast<QBoxLayout*>(view.commentContentView->layout()))
    layout->addWidget(mentioningScrollView);
  hideMentioningView();
}

// The view holds no pointer to its picker: parent and object name together are the lookup key, so
// changing either makes of() build a second one.
CardCommentMention* CardCommentMention::find(const BoardCardView& view) {
  return view.findChild<CardCommentMention*>(kObjectName, Qt::FindDirectChildrenOnly);
}

CardCommentMention* CardCommentMention::of(BoardCardView& view) {
  if (CardCommentMention* found = find(view)) return found;
  return new CardCommentMention(view);
}

void CardCommentMention::initMentioningTableView() {
  // The handler doubles as the mark that setup has been done, so colour and click handler are set
  // once, at the first search with a result.
  if (mentioningTableView->didSelect) return;
  mentioningTopLineView->setAutoFillBackground(true);
  QPalette line = mentioningTopLineView->palette();
  line.setColor(QPalette::Window, StyleUtil::colorWithHex(kTopLineColor));
  mentioningTopLineView->setPalette(line);
  mentioningTableView->didSelect = [this](const ContactPtr& contact) { apendContactDisplayNameToTextView(contact); };
}

QList<ContactPtr> CardCommentMention::getMemberUsers() const {
  auto all = std::make_shared<Contact>();
  all->displayName = foundation::localized(kAllKey);
  // The flag keeps this entry through the filter that drops the signed-in user; the typed text
  // still applies to it.
  all->isAll = true;
  QList<ContactPtr> users{all};
  if (const KanbanDataPtr& kanban = view_.kanban()) users.append(kanban->mentionUsers);
  return users;
}

void CardCommentMention::textViewDidChangeSelection() {
  IMTextView* box = view_.commentTextView;
  const QString text = box->toPlainText();
  // Text being composed by an input method is not in the document yet, so the caret ends the
  // typed part.
  const int at = std::clamp(box->textCursor().position(), 0, static_cast<int>(text.size()));
  QString line = text.left(at);
  const qsizetype lineBreak = line.lastIndexOf(QLatin1Char('\n'));
  // Only the caret's line counts: with "@a", a line break and "b", what is left is "b", and no
  // mention is found.
  if (lineBreak >= 0) line = line.mid(lineBreak + 1);
  QString search;
  // An "@" counts after a blank or as the only one on the line, at its start. "hi @bo" searches
  // "bo" and "@ann @b" searches "b", while "a@b" has its sign at index 1 and closes the picker.
  const qsizetype spaced = line.lastIndexOf(QLatin1String(" @"));
  if (spaced >= 0) {
    search = line.mid(spaced + 2);
  } else if (line.lastIndexOf(QLatin1Char('@')) == 0) {
    search = line.mid(1);
  } else {
    setMentioningSearching(false);
    return;
  }
  mentioningSearching_ = true;
  showMentioningViewWithSearchText(search);
  // A mention ends at the first blank typed after it.
  if (search.contains(QLatin1Char(' '))) setMentioningSearching(false);
}

// Passing true only sets the flag; showing the panel is left to the search, which knows whether
// there are results.
void CardCommentMention::setMentioningSearching(bool searching) {
  mentioningSearching_ = searching;
  if (!searching) hideMentioningView();
}

void CardCommentMention::showMentioningViewWithSearchText(const QString& text) {
  const QString me = LoginManager::instance().loginAccountName();
  QList<ContactPtr> results;
  for (const ContactPtr& contact : getMemberUsers()) {
    if (!contact || (!contact->isAll && contact->accountName == me)) continue;
    // Matches anywhere in the name and ignores case, so "NN" finds "Anna"; an empty search, right
    // after "@", keeps everyone.
    if (text.isEmpty() || shownNameOf(*contact).contains(text, Qt::CaseInsensitive)) results.append(contact);
  }
  mentioningContactSearchResults_ = results;
  mentioningTableView->contacts = results;
  if (!results.isEmpty()) {
    initMentioningTableView();
    // Two results give 2 * 40 + 17 = 97 pixels, nine are capped at five rows and give 217. Must be
    // set before showMentioningView, which reads it.
    mentioningTableViewHeight_ = std::min(static_cast<int>(results.size()), kMaxRows) * kRowHeight + kExtraHeight;
    showMentioningView();
  } else {
    hideMentioningView();
  }
  mentioningTableView->reloadData();
}

void CardCommentMention::showMentioningView() {
  mentioningTableView->setFixedHeight(mentioningTableViewHeight_);
  mentioningScrollView->show();
}

void CardCommentMention::hideMentioningView() {
  mentioningTableViewHeight_ = 0;
  mentioningTableView->setFixedHeight(0);
  mentioningScrollView->hide();
}

void CardCommentMention::apendContactDisplayNameToTextView(const ContactPtr& contact) {
  if (!contact) return;
  IMTextView* box = view_.commentTextView;
  const QString text = box->toPlainText();
  // Only the part from the last "@" before the caret up to the caret is replaced. With "hi @bo
  // there", the caret at 6 and the name "Bob", "hi " and " there" stay and "@Bob " goes between
  // them.
  const int at = std::clamp(box->textCursor().position(), 0, static_cast<int>(text.size()));
  const QString before = text.left(at);
  const qsizetype sign = before.lastIndexOf(QLatin1Char('@'));
  if (sign < 0) return;
  const QString mention = platform::stringWithFormat("@%@ ", contact->displayName);
  const QString fresh = before.left(sign) + mention + text.mid(at);
  // The box measures its height again as its text changes.
  box->setPlainText(fresh);
  box->setFocus();
  // Fetched after setPlainText, which puts the caret back at the start; a cursor taken earlier
  // would not do.
  QTextCursor cursor = box->textCursor();
  cursor.setPosition(static_cast<int>(fresh.lastIndexOf(mention) + mention.size()));
  // The caret move runs the trigger again, which closes the picker at the blank.
  box->setTextCursor(cursor);
}
