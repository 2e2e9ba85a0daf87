#pragma once
// The "@" picker of the card window's comment box: on every caret move of the box it works out
// whether a mention is being typed on the current line, offers "@all" and the kanban's members
// (never the signed-in user) filtered by the typed text, and on a click puts "@" + the chosen name
// + a blank in place of what was typed. The mention stays plain text of the comment. One per card
// view, made on the first caret move and owned by the view; it sits under the box. GUI thread only.
#include <QList>
#include <QObject>
#include <QString>

#include "core/rooms/Contact.h"

class BoardCardView;
class BVSinglePostMentionList;
class QWidget;

class CardCommentMention : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 40;
  static constexpr int kMaxRows = 5;
  static constexpr int kExtraHeight = 17;

  // The view's picker, made when it has none yet.
  static CardCommentMention* of(BoardCardView& view);
  // The view's picker, or null before the first caret move.
  static CardCommentMention* find(const BoardCardView& view);

  // Runs the trigger for the box's caret as it is now.
  void textViewDidChangeSelection();
  // "@all" first, then the kanban's members in its order.
  QList<ContactPtr> getMemberUsers() const;
  void showMentioningViewWithSearchText(const QString& text);
  void setMentioningSearching(bool searching);
  void showMentioningView();
  void hideMentioningView();
  void apendContactDisplayNameToTextView(const ContactPtr& contact);

  bool mentioningSearching() const { return mentioningSearching_; }
  const QList<ContactPtr>& mentioningContactSearchResults() const { return mentioningContactSearchResults_; }
  int mentioningTableViewHeight() const { return mentioningTableViewHeight_; }

  QWidget* mentioningScrollView = nullptr;  // the rule and the list
  QWidget* mentioningTopLineView = nullptr;
  BVSinglePostMentionList* mentioningTableView = nullptr;

 private:
  explicit CardCommentMention(BoardCardView& view);
  void initMentioningTableView();

  BoardCardView& view_;
  QList<ContactPtr> mentioningContactSearchResults_;
  bool mentioningSearching_ = false;
  int mentioningTableViewHeight_ = 0;
};
