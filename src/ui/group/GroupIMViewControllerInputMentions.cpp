// Mentions in the group chat view's input: whether the caret stands in a mention being typed,
// the member list above the input offering the members for it, moving its highlight, and
// putting the picked member's name into the text.
#include <QTextCursor>

#include "core/rooms/Contact.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMemberNames.h"
#include "ui/group/GroupMentionListView.h"
#include "ui/group/GroupMentions.h"

// Reads the text up to the caret, decides whether a mention is open on that line, and fills, shows
// or hides the member list to match. The last search results, the highlighted index and the list
// height are shared state: a search writes them, the layout reads the height, and a picked row
// indexes the results. A pick goes from the list's callback through the row check into the text.
// If the members are not loaded yet, the check runs again from the start once they are.
bool GroupIMViewController::checkMentioning() {
  if (!textView) return false;
  const QString text = inputText();
  const int caret = textView->textCursor().selectionStart();
  // A caret past the end of the text leaves the list and the searching flag as they were.
  if (caret > text.size()) return false;
  const QString before = text.left(caret);
  // With no line break before the caret, lastIndexOf gives -1 and the line starts at 0. "hi\n@an"
  // gives "@an".
  const QString line = before.mid(before.lastIndexOf(QLatin1Char('\n')) + 1);
  // An @ counts after a space or as the first character of the line, so "a@b" opens nothing, and
  // neither does "@a@b", whose last @ is at 2.
  const bool typing = line.contains(QStringLiteral(" @")) ||
                      (line.contains(QLatin1Char('@')) && line.lastIndexOf(QLatin1Char('@')) == 0);
  if (!typing) {
    setMentioningSearching(false);
    return false;
  }
  setMentioningSearching(true);
  // The last " @" wins when a line holds several. "hey @an" finds it at 3 and searches for "an";
  // "@an" finds none and drops its first character instead.
  const qsizetype spaceAt = line.lastIndexOf(QStringLiteral(" @"));
  const QString search = spaceAt >= 0 ? line.mid(spaceAt + 2) : line.mid(1);
  showMentioningViewWithSearchText(search);
  // Any space after the @ ends the mention: "@an hi" searches for "an hi", and the list is hidden
  // again whatever that search found.
  if (search.contains(QLatin1Char(' '))) {
    // The mention is finished.
    setMentioningSearching(false);
    return false;
  }
  return true;
}

// The flag outlives the call so that the deferred member read can tell whether a mention is still
// being typed. Setting it to true shows nothing by itself.
void GroupIMViewController::setMentioningSearching(bool searching) {
  mentioningSearching_ = searching;
  if (!searching) hideMentioningView();
}

void GroupIMViewController::showMentioningViewWithSearchText(const QString& text) {
  if (!roomInfo_) return;
  if (!roomInfo_->hasMemberContacts()) {
    // The members come with the view's read off the GUI thread; the list opens once they are in,
    // for the mention typed by then.
    mentioningContactSearchResults.clear();
    hideMentioningView();
    memberNames().whenRead(roomInfo_, QStringLiteral("mention"), [this] {
      if (mentioningSearching_) checkMentioning();
    });
    return;
  }
  mentioningContactSearchResults = groupmentions::candidates(roomInfo_->getMemberUsers(), senderId(), text);
  if (mentioningContactSearchResults.isEmpty()) {
    hideMentioningView();
  } else {
    // The views must exist and the height must be set before showing, because showing lays the
    // list out with that height.
    initMentioningTableView();
    mentioningTableViewHeightConstraint =
        groupmentions::listHeight(static_cast<int>(mentioningContactSearchResults.size()));
    showMentioningView();
  }
  // Set even when empty, so the hidden list does not keep the rows of an earlier search; its rows
  // must match the results that a pick indexes.
  if (mentioningTableView_) mentioningTableView_->setContacts(mentioningContactSearchResults);
  // Showing set the highlight before the new contacts were in, so it is applied again to them.
  if (mentioningTableView_ && !mentioningTableView_->isHidden()) setMentioningIndex(mentioningIndex_);
}

void GroupIMViewController::initMentioningTableView() {
  if (mentioningTableView_) return;
  mentioningTopLineView_ = new foundation::LayerView(this);
  mentioningTopLineView_->setObjectName(QStringLiteral("mentioningTopLineView"));
  mentioningTopLineView_->setLayerBackgroundColor(palette::separator());
  mentioningTopLineView_->hide();
  mentioningTableView_ = new GroupMentionListView(this);
  mentioningTableView_->hide();
  QPointer<GroupIMViewController> weakSelf(this);
  mentioningTableView_->onSelectRow = [weakSelf](int row) {
    if (weakSelf) weakSelf->mentioning_tableViewSelectionDidChange(row);
  };
}

void GroupIMViewController::showMentioningView() {
  if (!mentioningTableView_) return;
  mentioningIndex_ = 0;
  mentioningTableView_->setHighlightedRow(0);
  mentioningTableView_->scrollRowToVisible(0);
  mentioningTopLineView_->show();
  mentioningTableView_->show();
  // The layout places the list and its line; both are then raised above their sibling widgets.
  layoutViews();
  mentioningTopLineView_->raise();
  mentioningTableView_->raise();
}

void GroupIMViewController::hideMentioningView() {
  // The results stay in place here, so they do not tell whether the list is open;
  // mentioningListShown does.
  mentioningTableViewHeightConstraint = 0;
  if (!mentioningTableView_) return;
  mentioningTopLineView_->hide();
  mentioningTableView_->hide();
}

bool GroupIMViewController::mentioningListShown() const {
  return mentioningTableView_ && !mentioningTableView_->isHidden();
}

void GroupIMViewController::setMentioningIndex(int index) {
  mentioningIndex_ = index;
  if (mentioningTableView_) mentioningTableView_->setHighlightedRow(index);
}

void GroupIMViewController::mentioning_tableViewSelectionDidChange(int row) {
  if (row < 0 || row >= mentioningContactSearchResults.size()) return;
  const std::shared_ptr<Contact> contact = mentioningContactSearchResults.at(row);
  apendContactDisplayNameToTextView(contact);
  tempMentionContact << contact;
}

void GroupIMViewController::apendContactDisplayNameToTextView(const std::shared_ptr<Contact>& contact) {
  if (!contact || !textView) return;
  const groupmentions::Insertion insertion =
      groupmentions::appendContactDisplayName(inputText(), textView->textCursor().selectionStart(), *contact);
  replaceInputText(insertion.text);
  updateTextContentViewLayout(composeBar_.inputTextHeight(insertion.text));
  textView->setFocus(Qt::OtherFocusReason);
  QTextCursor cursor = textView->textCursor();
  // The caret goes last, to the place computed along with the new text, since replacing the text
  // can move it.
  cursor.setPosition(static_cast<int>(insertion.caret));
  textView->setTextCursor(cursor);
}

void GroupIMViewController::layoutInputOverlays() {
  // The quote bar stands just above the input bar, the member list above both, as wide as the
  // chat beside the posts list: the quoted message stays in sight while a member is picked.
  updateSelectMessageViewPosistion();
  int inputTop = toolbarTopLineView ? toolbarTopLineView->y() : height();
  if (selectMessageView_ && !selectMessageView_->isHidden()) inputTop = selectMessageView_->y();
  const int postWidth = postListWidth();
  const int chatWidth = std::max(0, width() - postWidth);
  if (mentioningTableView_) {
    const int listHeight = static_cast<int>(mentioningTableViewHeightConstraint);
    // With the input top at 500 and a height of 120 the list starts at 380 and its line at 379.
    mentioningTableView_->setGeometry(0, inputTop - listHeight, chatWidth, listHeight);
    mentioningTopLineView_->setGeometry(0, inputTop - listHeight - 1, chatWidth, 1);
  }
  placeTypingDots();
}
