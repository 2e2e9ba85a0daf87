// The single post window's "@" mentions: the search on every selection change, the candidates of
// the post's room (read off the GUI thread), the picker and the insertion of a chosen name.
#include <QTextCursor>
#include <algorithm>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/groups/GroupInfo.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/posts/BVSinglePostMentionList.h"
#include "ui/posts/BVSinglePostViewController.h"

namespace {

// Names fall back in order: the edited name, then the display name, then the account name, so a
// contact with neither of the first two can still be found by its account name.
QString shownNameOf(const Contact& contact) {
  if (!contact.editDisplayName.isEmpty()) return contact.editDisplayName;
  if (!contact.displayName.isEmpty()) return contact.displayName;
  return contact.accountName;
}

// The trailing space is part of the mention: "Ann" gives "@Ann ". It also ends the search, because
// textViewDidChangeSelection closes the picker once the text after the sign holds a space.
QString mentionText(const QString& displayName) {
  return platform::stringWithFormat("@%@ ", displayName);
}

}  // namespace

// Called on a background queue by loadMemberUsers, so it works only from its arguments and touches
// no view state. A room id without '-' is read as a group number, and one with '-' as the user ids
// of the people in the room.
QList<ContactPtr> BVSinglePostViewController::readMemberUsers(const QString& roomID, bool isPublicPost,
                                                              qint64 ownUserId) {
  QList<ContactPtr> members;
  if (isPublicPost) {
    // The friends a feed post may mention, as the single post model counts them.
    for (const ContactPtr& contact : Contact::listAliveContactsCutByMemberListArray({})) {
      if (!contact || contact->isSBAccount() || contact->isBotAccount() || contact->isBlock) continue;
      if (contact->accountName.startsWith(QLatin1Char('@'))) continue;
      members.append(contact);
    }
    return members;
  }
  const std::shared_ptr<database::DatabasePool> pool = DataBaseManager::instance().getReadOnlyDBPool();
  if (!pool || roomID.isEmpty()) return members;
  if (!roomID.contains(QLatin1Char('-'))) {
    bool ok = false;
    const qint64 groupId = roomID.toLongLong(&ok);
    // Text that is not a number, and the ids 0 and 1, give an empty list without a database read.
    if (!ok || groupId == 0 || groupId == 1) return members;
    GroupInfoPtr group;
    pool->inDatabase([&](database::Connection& db) { group = GroupInfo::readByGroupID(groupId, db); });
    return group ? group->getMemberUsers() : members;
  }
  // For "12-34" and own id 12, the first part is skipped and only contact 34 is read. Parts that
  // are not numbers and ids without a contact are left out.
  for (const QString& part : roomID.split(QLatin1Char('-'))) {
    bool ok = false;
    const qint64 id = part.toLongLong(&ok);
    if (!ok || id == ownUserId) continue;
    pool->inDatabase([&](database::Connection& db) {
      if (const ContactPtr contact = Contact::readByUserID(id, db)) members.append(contact);
    });
  }
  return members;
}

// Fills memberUsers_ and memberUsersRoom_ together; getMemberUsers relies on the pair to tell
// whose members it holds. One read runs at a time, guarded by memberUsersLoading_.
void BVSinglePostViewController::loadMemberUsers() {
  const posts::PostPtr shown = model_ && model_->post ? model_->post : post;
  if (!shown || memberUsersLoading_) return;
  // A list already kept on a non-public post is taken at once. An empty one counts as not read
  // yet, and a public post goes through the background read instead.
  if (!shown->isPublicPost() && !shown->mentionUsers.isEmpty()) {
    memberUsers_ = shown->mentionUsers;
    memberUsersRoom_ = shown->roomID;
    return;
  }
  memberUsersLoading_ = true;
  const QString roomID = shown->roomID;
  const bool isPublic = shown->isPublicPost();
  const qint64 ownId = LoginManager::instance().user_id();
  // The worker gets copies of the room, the kind of post and the own id. The weak pointer is only
  // looked into back on the main queue, since the window may be closed meanwhile.
  QPointer<BVSinglePostViewController> weak(this);
  platform::DispatchQueue::global()->async([weak, roomID, isPublic, ownId] {
    const QList<ContactPtr> members = readMemberUsers(roomID, isPublic, ownId);
    platform::DispatchQueue::main()->async([weak, roomID, isPublic, members] {
      if (!weak) return;
      // Cleared before any later return: the retry below would otherwise stop at the loading
      // check, and so would every later load.
      weak->memberUsersLoading_ = false;
      const posts::PostPtr now = weak->model_ && weak->model_->post ? weak->model_->post : weak->post;
      if (!now) return;
      // The window moved to a post of another room during the read, so this answer is dropped and
      // a new read starts for the present one.
      if (now->roomID != roomID) {
        weak->loadMemberUsers();
        return;
      }
      weak->memberUsers_ = members;
      weak->memberUsersRoom_ = roomID;
      if (!isPublic) now->mentionUsers = members;
      // The search that asked for these members got an empty list, so it is run again with the
      // text last typed.
      if (weak->mentioningSearching_) weak->showMentioningViewWithSearchText(weak->mentionSearchText_);
    });
  });
}

// An empty answer can also mean that the members are not loaded yet; asking is what starts the
// load.
QList<ContactPtr> BVSinglePostViewController::getMemberUsers() {
  const posts::PostPtr shown = model_ && model_->post ? model_->post : post;
  if (!shown) return {};
  if (memberUsers_ && memberUsersRoom_ == shown->roomID) return *memberUsers_;
  loadMemberUsers();
  return {};
}

// Only the text between the last line break and the cursor counts, so a sign on an earlier line or
// after the cursor starts no search.
void BVSinglePostViewController::textViewDidChangeSelection() {
  const QString text = inputTextView_->toPlainText();
  const int at = std::clamp(inputTextView_->textCursor().position(), 0, static_cast<int>(text.size()));
  QString line = text.left(at);
  const qsizetype lineBreak = line.lastIndexOf(QLatin1Char('\n'));
  if (lineBreak >= 0) line = line.mid(lineBreak + 1);
  QString search;
  bool searching = false;
  // "hi @an" finds the space at 2 and searches for "an". Without " @", the sign must be the line's
  // first character and its only one: "@an" searches, while "a@b" does not.
  const qsizetype spaced = line.lastIndexOf(QLatin1String(" @"));
  if (spaced >= 0) {
    searching = true;
    search = line.mid(spaced + 2);
  } else if (line.lastIndexOf(QLatin1Char('@')) == 0) {
    searching = true;
    search = line.mid(1);
  }
  if (!searching) {
    setMentioningSearching(false);
    return;
  }
  mentioningSearching_ = true;
  mentionSearchText_ = search;
  showMentioningViewWithSearchText(search);
  // Comes after the picker call, which may have shown the view again. Clearing the flag also keeps
  // a late member load from reopening it.
  if (search.contains(QLatin1Char(' '))) setMentioningSearching(false);
}

void BVSinglePostViewController::setMentioningSearching(bool searching) {
  mentioningSearching_ = searching;
  if (!searching) hideMentioningView();
}

// Runs on each change of the search text and again when members arrive. The signed-in account is
// left out, and an empty text lists everybody else.
void BVSinglePostViewController::showMentioningViewWithSearchText(const QString& text) {
  const QString me = LoginManager::instance().loginAccountName();
  QList<ContactPtr> results;
  for (const ContactPtr& contact : getMemberUsers()) {
    if (!contact || contact->accountName == me) continue;
    if (text.isEmpty() || shownNameOf(*contact).contains(text, Qt::CaseInsensitive)) results.append(contact);
  }
  mentioningContactSearchResults_ = results;
  mentioningTableView_->contacts = results;
  if (!results.isEmpty()) {
    if (!mentioningTableView_->didSelect) {
      mentioningTableView_->didSelect = [this](const ContactPtr& contact) {
        apendContactDisplayNameToTextView(contact);
      };
    }
    // The view grows with the matches up to kMentionMaxRows; a longer list keeps that height.
    const int rows = std::min(static_cast<int>(results.size()), kMentionMaxRows);
    mentioningTableViewHeight_ = rows * kMentionRowHeight + kMentionExtra;
    showMentioningView();
  } else {
    hideMentioningView();
  }
  mentioningTableView_->reloadData();
}

void BVSinglePostViewController::showMentioningView() {
  mentioningView_->setFixedHeight(mentioningTableViewHeight_);
  mentioningView_->show();
}

void BVSinglePostViewController::hideMentioningView() {
  mentioningTableViewHeight_ = 0;
  mentioningView_->setFixedHeight(0);
  mentioningView_->hide();
}

void BVSinglePostViewController::apendContactDisplayNameToTextView(const ContactPtr& contact) {
  if (!contact) return;
  // The account name identifies a contact here, so mentioning somebody twice records them once.
  const bool known = std::any_of(tempContactArray_.cbegin(), tempContactArray_.cend(),
                                 [&](const ContactPtr& c) { return c && c->accountName == contact->accountName; });
  if (!known) tempContactArray_.append(contact);
  const QString text = inputTextView_->toPlainText();
  const int at = std::clamp(inputTextView_->textCursor().position(), 0, static_cast<int>(text.size()));
  const QString before = text.left(at);
  const QString after = text.mid(at);
  // What was typed from the last sign up to the cursor is replaced. With "hi @an" before the
  // cursor and "x" after it, the head is "hi " and choosing Ann gives "hi @Ann x". Without a sign
  // the mention goes in at the cursor.
  const qsizetype sign = before.lastIndexOf(QLatin1Char('@'));
  const QString mention = mentionText(contact->displayName);
  const QString head = sign >= 0 ? before.left(sign) : before;
  const QString fresh = head + mention + after;
  inputTextView_->setPlainText(fresh);
  updateTextContentViewLayout(measuredInputHeight(fresh));
  inputTextView_->setFocus();
  QTextCursor cursor = inputTextView_->textCursor();
  // Replacing the whole text loses the cursor position, so it is set behind the mention: 3 + 5 = 8
  // in "hi @Ann x".
  cursor.setPosition(static_cast<int>(fresh.lastIndexOf(mention) + mention.size()));
  inputTextView_->setTextCursor(cursor);
  // Kept last, because the text and cursor changes above can start the search again.
  setMentioningSearching(false);
}
