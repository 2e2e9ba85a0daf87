// Showing a card: its values, the content rows, the position and archive labels, the window
// title, the cover, and the relays to the detail cell.
#include <QDateTime>
#include <QLabel>
#include <QUrl>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "core/kanban/BoardCardModel.h"
#include "ui/foundation/AspectFillView.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/DisableStyleView.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardCardView.h"
#include "ui/kanban/BoardCardViewHooks.h"
#include "ui/kanban/BoardCardViewTable.h"
#include "ui/kanban/BoardCardViewTexts.h"
#include "ui/kanban/CardCell.h"

namespace {
constexpr int kActionIconSide = 20;
constexpr int kDetailCellInset = 32;
const QString kCommentDraft = QStringLiteral("comment");

// An absent flag counts as not archived, and so does a null card; only the value 1 means archived.
bool isArchived(const CardDataPtr& card) {
  return card && card->isArchive.value_or(0) == 1;
}
}  // namespace

// The archive state wins over the right: an archived card refuses edits even when the kanban
// allows them.
bool BoardCardView::canEdit() const {
  if (isArchived(card_)) return false;
  return kanbanCanEdit_;
}

CardInListCellView* BoardCardView::inListCell() const {
  return leftTableView->inListCell();
}

CardMainCellView* BoardCardView::mainCell() const {
  return leftTableView->mainCell();
}

// The count the rows should have now, which may differ from what the table still shows until
// reloadLeftRows compares the two. A new card has just the fixed rows; an existing one with three
// comments has kFixedRows + 3. A source that is neither comments nor activity gives 0.
int BoardCardView::numberOfRows() const {
  if (!editMode_) return kFixedRows;
  if (tableDataSource_ == kTableSourceComments) return kFixedRows + int(replys_.size());
  if (tableDataSource_ == kTableSourceActivity) return kFixedRows + int(activityLogs_.size());
  return 0;
}

void BoardCardView::setKanban(const KanbanDataPtr& kanban) {
  kanban_ = kanban;
  // Raised on each call, also when the right is known at once, so that an answer still under way
  // for the previous kanban no longer matches and is dropped.
  const quint64 generation = ++kanbanGeneration_;
  // Only a group's right needs the database (the group's ban).
  if (!kanban || kanban->userType != 1 || !kanban->isGroup) {
    kanbanCanEdit_ = kanban && kanban->kanbanCanEdit();
    return;
  }
  // Until the answer arrives the card is shown as not editable; kanbanRightKnown then has work to
  // do only if the answer is true.
  kanbanCanEdit_ = false;
  std::weak_ptr<int> alive = alive_;
  foundation::runOffGuiThread([kanban] { return kanban->kanbanCanEdit(); },
                              [this, alive, generation](bool canEdit) {
                                if (alive.lock() && generation == kanbanGeneration_) kanbanRightKnown(canEdit);
                              });
}

void BoardCardView::kanbanRightKnown(bool canEdit) {
  if (canEdit == kanbanCanEdit_) return;
  kanbanCanEdit_ = canEdit;
  if (!editMode_) keepEditorTexts();  // the form keeps what was typed
  // The mode is shown again with the right: the comment area, the share row and the detail cell.
  setEditMode(editMode_);
  // setEditMode works out the comment area from the mode and the right alone, so the look of an
  // archived card has to be put back after it.
  if (shownByUpdate_) setArchivedLook(isArchived(card_));
  reloadLeftRows();
}

void BoardCardView::setBoardId(std::optional<qint64> boardId) {
  boardId_ = boardId;
  updatePositionLabel();
}

// Shows an existing card, or the form for a new one when card is null. The fields are filled first
// and the rows, labels and window title refreshed at the end, because those read the fields.
void BoardCardView::setCard(const CardDataPtr& card) {
  shownByUpdate_ = false;
  // Data is dropped only when the shown card gives way to another id or to none. Reloading the
  // same card keeps the chosen table source, the activity entries and the text in the comment box.
  if (card_ && !(card && card->cardId == card_->cardId)) resetData();
  card_ = card;
  if (card) {
    // The mode and card_ must be set before the cover id below: updateCoverImageView uses both to
    // decide whether to search the card's files or the form's attachments.
    setEditMode(true);
    // A null title becomes an empty one, and the description is treated the same way, so the cell
    // gets non-null strings.
    cardTitle_ = card->title.isNull() ? QStringLiteral("") : card->title;
    const QString payload = card->displayPayload();
    cardPayload_ = payload.isNull() ? QStringLiteral("") : payload;
    createTime_ = card->createTime.value_or(0);
    updatedTime_ = card->modifyTime.value_or(0);
    // The list is taken over only if the kanban really holds it; with no match boardId_ keeps its
    // value.
    if (card->boardId && kanban_) {
      for (const BoardDataPtr& board : kanban_->board) {
        if (board && board->boardId == card->boardId) {
          setBoardId(board->boardId);
          break;
        }
      }
    }
    setExpireDate(card->expire.value_or(0));
    setDelegates(card->delegateContacts);
    setBoardTags(card->tags);
    replys_ = card->replys;
    checklist_ = card->checkList;
    setCoverObjectId(card->coverObjectID);
    // The attachments are rebuilt from the card's files, so showing the same card again does not
    // list them twice.
    attaches_.clear();
    for (const CardFileDataPtr& file : card->cardFiles) {
      if (!file) continue;
      auto item = std::make_shared<posts::PostCreateAttachItem>();
      item->fileName = file->fileName;
      item->size = file->size;
      item->cardFileData = file;
      attaches_.append(item);
    }
    if (const auto& check = boardCardViewHooks().checkDraft) check(*this, kCommentDraft, QString());
  } else {
    setEditMode(false);
    // The reset comes before the prefilled title, text and files, since it would wipe them.
    resetData();
    if (!titleNeedFill_.isEmpty()) cardTitle_ = titleNeedFill_;
    if (!contentNeedFill_.isEmpty()) cardPayload_ = contentNeedFill_;
    if (!preFiles_.isEmpty()) appendPreFiles();
    // resetData leaves the checklist alone, so the items of the card shown before are removed
    // here.
    checklist_.clear();
  }
  reloadLeftRows();
  updatePositionLabel();
  updateArchiveView();
  updateWindowTitle();
  checkComment();
}

void BoardCardView::appendPreFiles() {
  // One time is taken for the whole batch; the position in preFiles_ keeps the picture names
  // apart. With pictures at positions 0 and 2 and a file between them, the names get the numbers 0
  // and 2.
  const QString time = QDateTime::currentDateTime().toString(kanbancardview::kPreImageTimeFormat);
  for (int n = 0; n < preFiles_.size(); ++n) {
    const QVariant& file = preFiles_.at(n);
    auto item = std::make_shared<posts::PostCreateAttachItem>();
    if (file.canConvert<QImage>() && file.metaType() == QMetaType::fromType<QImage>()) {
      item->image = file.value<QImage>();
      item->fileName = foundation::shownFormat(kanbancardview::kPreImageNameFormat, time, QString::number(n));
    } else if (file.metaType() == QMetaType::fromType<QUrl>() || file.metaType() == QMetaType::fromType<QString>()) {
      const QUrl url =
          file.metaType() == QMetaType::fromType<QUrl>() ? file.toUrl() : QUrl::fromLocalFile(file.toString());
      if (!url.isValid() || url.isEmpty()) continue;
      item->setUrl(url);
    } else if (file.metaType() == QMetaType::fromType<QVariantMap>()) {
      const QVariantMap map = file.toMap();
      // A map counts only with both keys; otherwise the entry is skipped and the rest still go in.
      if (!map.contains(QStringLiteral("url")) || !map.contains(QStringLiteral("file_name"))) continue;
      const QVariant where = map.value(QStringLiteral("url"));
      const QUrl url =
          where.metaType() == QMetaType::fromType<QUrl>() ? where.toUrl() : QUrl::fromLocalFile(where.toString());
      item->setUrl(url);
      // Set after the URL, so the name given in the map is the one that stays.
      item->fileName = map.value(QStringLiteral("file_name")).toString();
    } else {
      continue;
    }
    attaches_.append(item);
  }
  // Emptied once used, so that showing the form again does not attach the same files a second
  // time.
  preFiles_.clear();
}

void BoardCardView::updateCard(const CardDataPtr& card, bool scrollToComment) {
  setCard(card);
  // These lines have to follow setCard, which clears the flag and, through setEditMode, sets the
  // comment area afresh.
  shownByUpdate_ = true;
  setArchivedLook(isArchived(card));
  // Row kFixedRows is the first comment; a card without comments has no such row and the table
  // ignores the request.
  if (scrollToComment) leftTableView->scrollToRow(kFixedRows);
}

void BoardCardView::setArchivedLook(bool archived) {
  for (DisableStyleView* row : {positionContentView, expiredContentView, styleContentView, fileContentView,
                                delegatesContentView, tagContentView, shareContentView})
    row->setDisableStyle(archived);
  commentHidden_ = archived;
  commentContentView->setHidden(archived);
}

// Switches between the form and an existing card. The archive row belongs to an existing card and
// the create and cancel buttons to the form. It can be called again with the same mode, as
// kanbanRightKnown does to apply a new right.
void BoardCardView::setEditMode(bool editMode) {
  editMode_ = editMode;
  archivedHeight_ = editMode ? kArchiveRowHeight : 0;
  archiveContentView->setFixedHeight(archivedHeight_);
  archiveContentView->setVisible(editMode);
  cancelButton->setHidden(editMode);
  createButton->setHidden(editMode);
  // Commenting and sharing need both an existing card and the right to edit the kanban.
  commentHidden_ = !editMode || !kanbanCanEdit_;
  commentContentView->setHidden(commentHidden_);
  shareContentView->setHidden(commentHidden_);
  mainCell()->setUpdatedLabellHeight(editMode ? CardMainCellView::kUpdatedLabelHeightEdit : 0);
}

void BoardCardView::setExpireDate(qint64 expire) {
  expireDate_ = expire;
  mainCell()->setExpire(expire);
}

void BoardCardView::setDelegates(const QList<ContactPtr>& delegates) {
  delegates_ = delegates;
  mainCell()->setDelegateContacts(delegates);
}

void BoardCardView::setBoardTags(const QList<BoardTagPtr>& tags) {
  boardTags_ = tags;
  mainCell()->setTags(tags);
}

void BoardCardView::setCoverObjectId(const QString& objectId) {
  coverObjectId_ = objectId;
  updateCoverImageView();
}

// Brings the fields back to those of an empty card. card_, the mode and the checklist are
// untouched, so setCard has to set these itself.
void BoardCardView::resetData() {
  setCoverObjectId(QString());
  cardTitle_ = QStringLiteral("");
  cardPayload_ = QStringLiteral("");
  createTime_ = 0;
  updatedTime_ = 0;
  setExpireDate(0);
  setDelegates({});
  setBoardTags({});
  tableDataSource_ = kTableSourceComments;
  activityLogs_.clear();
  activityTexts_.clear();
  // Activity texts still being worked out for the former card would otherwise land in the list
  // just cleared.
  ++logsGeneration_;
  replys_.clear();
  commentTextView->clear();
  attaches_.clear();
  reloadLeftRows();
}

void BoardCardView::updateActivityLogs(const QList<BoardActivityLogPtr>& logs) {
  // The entries' texts may read names from the database: worked out off the GUI thread.
  const quint64 generation = ++logsGeneration_;
  std::weak_ptr<int> alive = alive_;
  foundation::runOffGuiThread(
      [logs] {
        QStringList texts;
        // A null entry still gets a text, a null one, so that text n always belongs to entry n.
        for (const BoardActivityLogPtr& log : logs) texts << (log ? log->displayPayload() : QString());
        return texts;
      },
      [this, alive, logs, generation](const QStringList& texts) {
        if (!alive.lock() || generation != logsGeneration_) return;
        // Both lists are replaced together, on return to the GUI thread, so a row never pairs an
        // entry with a text from another load.
        activityLogs_ = logs;
        activityTexts_ = texts;
        // While the comments are showing, the new entries only wait in the fields until the source
        // is switched.
        if (tableDataSource_ == kTableSourceActivity) reloadLeftRows();
      });
}

// Only notes the choice and asks for a reload by event; the rows change when the reload reaches
// reloadLeftRows.
void BoardCardView::changeTableSource(int source) {
  tableDataSource_ = source;
  sendEvent(BoardCardUIEventReload);
}

void BoardCardView::doDeleteReplySuccess(qint64 replyId) {
  // The last row showing that comment goes (rows are read before the list changes, so that each
  // shows what it showed); no other row is reloaded.
  int found = -1;
  const int rows = leftTableView->numberOfRowsShown();
  for (int row = kFixedRows; row < rows; ++row) {
    CardReplyTableCellView* cell = leftTableView->cellForRow(row);
    // No break here: the last match wins, as in the backward search below. For comment ids 5, 7,
    // 7, deleting 7 finds row kFixedRows + 2 and removes list entry 2, the same comment.
    if (cell && cell->replyData() && cell->replyData()->replyId == replyId) found = row;
  }
  for (qsizetype i = replys_.size() - 1; i >= 0; --i) {
    if (replys_.at(i) && replys_.at(i)->replyId == replyId) {
      replys_.removeAt(i);
      break;
    }
  }
  // -1 means no row shows the comment; then only the list is shortened. Otherwise table and list
  // both lose one, so their counts still agree.
  if (found > 0) leftTableView->removeRow(found);
}

// Brings the table in line with the fields: the detail cell, the in-list row, then the comment or
// activity rows.
void BoardCardView::reloadLeftRows() {
  setupMainCell(mainCell());
  CardInListCellView* inList = inListCell();
  if (card_) {
    // The title carried by the card is put in first; updatePositionLabel below replaces it when
    // the kanban offers a better answer, and leaves it when no kanban is set.
    inList->setupInListButtonLabelWithString(card_->boardTitle);
    inList->setIsArchived(isArchived(card_));
  } else {
    inList->setupInListButtonLabelWithString(QString());
    inList->setIsArchived(false);
  }
  updatePositionLabel();
  // A changed count, say two rows shown and three wanted, needs a full reload that makes the cells
  // anew. With an equal count the existing cells are bound again in place. With no rows past the
  // fixed ones the range is empty, and reloadRows only lays the table out.
  if (leftTableView->numberOfRowsShown() != numberOfRows()) {
    leftTableView->reloadAll();
  } else {
    leftTableView->reloadRows(kFixedRows, numberOfRows() - 1);
  }
}

// Runs on each reload, so the callbacks are set again each time. They hold a weak reference to
// alive_ and do nothing once the view is gone.
void BoardCardView::setupMainCell(CardMainCellView* cell) {
  cell->setEditMode(editMode_);
  cell->delegate = this;
  cell->setKanbanCanEdit(kanbanCanEdit_);
  cell->setIsArchived(isArchived(card_));
  cell->setupWithCard(cardTitle_, cardPayload_, createTime_, updatedTime_, tableDataSource_ == kTableSourceActivity,
                      checklist_, coverObjectId_, card_ ? card_->tags : QList<BoardTagPtr>());
  cell->setCardData(card_);
  std::weak_ptr<int> alive = alive_;
  cell->titleSaveChange = [this, alive](const QString& text, bool reload) {
    if (alive.lock()) saveTitleChanged(text, reload);
  };
  cell->descSaveChange = [this, alive](const QString& text, bool reload) {
    if (alive.lock()) saveDescChanged(text, reload);
  };
  cell->changeShowComment = [this, alive] {
    if (alive.lock()) changeTableSource(kTableSourceComments);
  };
  cell->changeShowLog = [this, alive] {
    if (alive.lock()) changeTableSource(kTableSourceActivity);
  };
  cell->saveDraftByType = [this, alive](const QString& type, const QString& todoId, const QString& text) {
    if (!alive.lock()) return;
    // A title or description draft carries a null item id. A draft of a checklist item needs its
    // id and is dropped without one, as it could not be matched to an item later.
    if (type == QStringLiteral("title") || type == QStringLiteral("desc")) {
      saveDraftByType(type, QString(), text);
    } else if (type == QStringLiteral("todo") && !todoId.isEmpty()) {
      saveDraftByType(type, todoId, text);
    }
  };
  cell->setDataLoaded(true);
}

void BoardCardView::saveTitleChanged(const QString& text, bool reloadUI) {
  sendEvent(reloadUI ? BoardCardUIEventTitleChangedReload : BoardCardUIEventTitleChanged, text);
}

void BoardCardView::saveDescChanged(const QString& text, bool reloadUI) {
  sendEvent(reloadUI ? BoardCardUIEventDescChangedReload : BoardCardUIEventDescChanged, text);
}

void BoardCardView::saveDraftByType(const QString& type, const QString& todoId, const QString& value) {
  // Drafts belong to a card that exists.
  if (!card_) return;
  if (const auto& save = boardCardViewHooks().saveDraftByType) save(*this, type, todoId, value);
}

// False without a kanban or an id, so an unset id can never match a list whose own id is unset.
bool BoardCardView::kanbanHoldsList(std::optional<qint64> boardId) const {
  if (!kanban_ || !boardId) return false;
  return std::any_of(kanban_->board.cbegin(), kanban_->board.cend(),
                     [&](const BoardDataPtr& board) { return board && board->boardId == boardId; });
}

// Names the list by the first rule that applies: archived, then the list with boardId_, then the
// kanban's first list. With lists 3 and 4 and boardId_ 9, an existing card keeps the label it has,
// while a new card shows the title of list 3.
void BoardCardView::updatePositionLabel() {
  if (!kanban_) return;
  CardInListCellView* inList = inListCell();
  if (isArchived(card_)) {
    inList->setupInListButtonLabelWithString(foundation::localized(kanbancardview::kArchivedCards));
    return;
  }
  if (boardId_) {
    for (const BoardDataPtr& board : kanban_->board) {
      if (board && board->boardId == boardId_) {
        inList->setupInListButtonLabelWithString(board->title.isNull() ? QStringLiteral("") : board->title);
        return;
      }
    }
    // A new card whose list is none of the kanban's is made in the first list: named here.
    if (editMode_) return;
  }
  // A kanban without lists, or a first list that is null or untitled, gives an empty label.
  const BoardDataPtr first = kanban_->board.isEmpty() ? nullptr : kanban_->board.first();
  inList->setupInListButtonLabelWithString(first && !first->title.isNull() ? first->title : QStringLiteral(""));
}

// The row names the action on offer, not the state: an archived card shows the icon and text for
// unarchiving.
void BoardCardView::updateArchiveView() {
  const bool archived = isArchived(card_);
  archiveImageView->setPixmap(StyleUtil::getPixmapByName(
      archived ? kanbancardview::kUnarchiveIcon : kanbancardview::kArchiveIcon, kActionIconSide));
  archiveTitleLabel->setText(foundation::localized(archived ? kanbancardview::kUnarchive : kanbancardview::kArchive));
}

void BoardCardView::updateWindowTitle() {
  const QString kanbanTitle = kanban_ ? kanban_->displayTitle : QString();
  if (editMode_) {
    windowTitleText_ = foundation::shownFormat(foundation::localized(kanbancardview::kEditTitleFormatKey),
                                               foundation::localized(kanbancardview::kCard), kanbanTitle,
                                               card_ ? card_->title : QString());
  } else {
    windowTitleText_ = foundation::shownFormat(foundation::localized(kanbancardview::kCreateTitleFormatKey),
                                               foundation::localized(kanbancardview::kCreateCard), kanbanTitle);
  }
  if (delegate) delegate->updateWindowTitleDelegate(windowTitleText_);
}

// Rebuilds the cover from coverObjectId_, starting from none. The length of the id decides its
// kind: three or more characters name a picture, fewer are a colour number. Empty and "0" mean no
// cover and leave the height at 0.
void BoardCardView::updateCoverImageView() {
  coverViewHeight_ = 0;
  coverColor_ = QColor();
  coverView->setupWithColor(QColor(), QImage());
  coverImgView->clear();
  coverImgView->hide();
  const QString& id = coverObjectId_;
  if (id.size() >= 3) {
    // The picture's height is reserved now, though its bytes may arrive later, so the layout does
    // not jump when they do.
    coverViewHeight_ = kPictureCoverHeight;
    coverImgView->show();
    std::weak_ptr<int> alive = alive_;
    auto fetch = [this, alive](const CardFileDataPtr& file) {
      CardCell::coverBytesFetch()(file->objectID, file->creatorId,
                                  [this, alive](const std::optional<QByteArray>& data) {
                                    if (!alive.lock() || !data || data->isEmpty()) return;
                                    showCoverImage(QImage::fromData(*data));
                                  });
    };
    if (editMode_ && card_) {
      for (const CardFileDataPtr& file : card_->cardFiles)
        if (file && file->objectID == id) fetch(file);
    } else if (!editMode_) {
      // A new card has no stored list of files, so the form's attachments are searched. One that
      // already has a file is matched by object id and fetched; a picture held in memory is
      // matched by its identity text and shown directly.
      for (const CardAttachItemPtr& item : attaches_) {
        if (!item) continue;
        const auto file = std::static_pointer_cast<CardFileData>(item->cardFileData);
        if (file) {
          if (file->objectID == id) fetch(file);
        } else if (!item->image.isNull() && BoardCardModel::imageIdentityText(item->image) == id) {
          showCoverImage(item->image);
        }
      }
    }
  } else if (!id.isEmpty() && id != QStringLiteral("0")) {
    coverViewHeight_ = kColorCoverHeight;
    bool ok = false;
    const int n = id.toInt(&ok);
    // Colour numbers start at 1: "7" takes entry 6 of colorArray_, provided it has at least seven.
    if (ok && n >= 1 && n <= colorArray_.size()) {
      coverColor_ = colorArray_.at(n - 1);
      coverView->setupWithColor(coverColor_);
    }
  }
  coverView->setFixedHeight(coverViewHeight_);
}

void BoardCardView::showCoverImage(const QImage& image) {
  // Bytes that do not decode give a null image, and the cover then stays without a picture.
  if (image.isNull()) return;
  // The whole picture is fitted into the cover, not cropped. The width is at least 1 because the
  // view may not be laid out yet, and scaling to zero would give a null image.
  coverImgView->setPixmap(QPixmap::fromImage(image.scaled(QSize(std::max(1, coverView->width()), kPictureCoverHeight),
                                                          Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  coverView->setupWithColor(QColor(), DefaultStyle::getBlurredImage(image));
}

void BoardCardView::changeTitleSuccess() {
  mainCell()->saveTitleSuccess();
}

void BoardCardView::changeTitleFailed() {
  mainCell()->saveTitleFailed();
}

void BoardCardView::changePayloadSuccess() {
  mainCell()->saveDescSuccess();
}

void BoardCardView::changePayloadFailed() {
  mainCell()->saveDescFailed();
}

void BoardCardView::cardViewUpdateTodo(const CardTodoPtr& todo) {
  mainCell()->mainViewUpdateTodo(todo);
}

bool BoardCardView::checkMainCellIsEditing() {
  return mainCell()->checkIsEditing();
}

// Ends editing by taking the focus away. The window's focused widget is used, so an editor outside
// the detail cell loses the focus as well.
void BoardCardView::stopMainCellEditing() {
  if (QWidget* focus = window()->focusWidget()) focus->clearFocus();
}

void BoardCardView::didEscPressed() {
  mainCell()->didEscPressed();
}

// The width goes in before the heights are measured, because the wrapping of the text depends on
// it. A viewport of 632 gives the stack 600.
void BoardCardView::updateMainCellViewWidth() {
  mainCell()->setStackViewWidth(leftTableView->viewport()->width() - kDetailCellInset);
  mainCell()->updateTextViewHeight(0);
  const int entries = int(tableDataSource_ == kTableSourceActivity ? activityLogs_.size() : replys_.size());
  // Three entries mean rows kFixedRows to kFixedRows + 2. With none there is nothing to bind, but
  // the layout below still runs because the detail cell may have changed its height.
  if (entries > 0) leftTableView->reloadRows(kFixedRows, kFixedRows + entries - 1);
  leftTableView->relayoutRows();
}
