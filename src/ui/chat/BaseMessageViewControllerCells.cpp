// What the cells and text items of every chat view report: clicks, right clicks, the links under
// a file row, the reaction button and summary, quick unsend and links in texts. The step is
// decided here; the kind's source carries out what differs.
#include <QJsonDocument>

#include "core/conversation/ReactionRules.h"
#include "core/foundation/MiscUtil.h"
#include "core/linkpreview/LinkPreviewInfo.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatRowClicks.h"

void BaseMessageViewController::doubleClickEntireCellView(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowModelOfCell(cell);
  if (!row || messageSelecting()) return;
  source()->clickQuoteRow(row);
}

void BaseMessageViewController::tableViewDidClickCustomViewByCell(IMTableCellView* cell) {
  if (ConversationSource* kind = source()) chatrowclicks::clickBubble(*this, *kind, cell, rowModelOfCell(cell));
}

void BaseMessageViewController::tableViewDidRightClickCustomViewByCell(IMTableCellView* cell) {
  if (const IMMessageUIModelPtr row = rowModelOfCell(cell)) source()->openRowMenu(row, cell, QString(), true);
}

void BaseMessageViewController::tableViewDidRightClickImageByCell(IMTableCellView* cell) {
  if (const IMMessageUIModelPtr row = rowModelOfCell(cell)) source()->openRowMenu(row, cell, QString(), false);
}

void BaseMessageViewController::tableViewDidRightClickTextViewByCell(IMTableCellView* cell, const QString& selected) {
  if (const IMMessageUIModelPtr row = rowModelOfCell(cell)) source()->openRowMenu(row, cell, selected, false);
}

void BaseMessageViewController::messageTextItem(IMMessageTextItem* item, const QString& selected) {
  const TableBinding& table = tableBinding();
  if (!item || !table.rows) return;
  for (const IMMessageUIModelPtr& row : *table.rows) {
    if (row && (row->item.get() == item || row == item->messageUIModel())) {
      source()->openRowMenu(row, nullptr, selected, false);
      return;
    }
  }
}

void BaseMessageViewController::tableViewDidClickBottomLabelByCell(IMTableCellView* cell, qint64 index) {
  int rowIndex = -1;
  const IMMessageUIModelPtr row = rowModelOfCell(cell, &rowIndex);
  if (!row || row->msgType != MessageProtocol::kTypeFile || !row->tag) return;
  const bool failed = row->tag->checkChatIsExpired() || row->tag->sendStatus.value_or(0) == 404;
  ConversationSource& kind = *source();
  const conversation::FileLabelStep step =
      conversation::fileLabelStep(kind.kind(), row->sender == senderId, failed, index);
  if (step != conversation::FileLabelStep::None) kind.clickFileLabel(step, row, rowIndex);
}

std::optional<QVariantMap> BaseMessageViewController::tableViewGetFeedbackInfoByRow(int row) {
  const TableBinding& table = tableBinding();
  if (!table.plan.reactions || row < 0 || row >= table.rows->size() || !table.rows->at(row)->tag) return std::nullopt;
  const QString summary = table.rows->at(row)->tag->feedback_record();
  if (summary.isEmpty()) return std::nullopt;
  const QJsonDocument parsed = MiscUtil::receiveJson(summary);
  if (!parsed.isObject()) return std::nullopt;
  return parsed.object().toVariantMap();
}

std::optional<bool> BaseMessageViewController::needShowTableViewDidClickFeedbackButtonByCell(IMTableCellView* cell) {
  if (!tableBinding().plan.reactions) return std::nullopt;
  if (source()->reactionsBarred()) return false;
  const IMMessageUIModelPtr row = rowModelOfCell(cell);
  return row && conversation::offersReactionButton(row->msgType);
}

void BaseMessageViewController::tableViewDidClickFeedbackButtonByCell(IMTableCellView* cell) {
  const IMMessageUIModelPtr row = rowModelOfCell(cell);
  if (row && row->tag) source()->clickReactionButton(row);
}

void BaseMessageViewController::tableViewDidClickQuickUnsendButtonByCell(IMTableCellView* cell) {
  if (const IMMessageUIModelPtr row = rowModelOfCell(cell)) source()->clickQuickUnsend(row);
}

void BaseMessageViewController::messageTextItem(IMMessageTextItem* /*item*/, const LinkPreviewInfoPtr& info) {
  if (info && !info->finalUrl.isEmpty()) openURLAndCheckBrisvaneDetect(info->finalUrl);
}

void BaseMessageViewController::messageTextItemDidClickURLFromTextView(IMMessageTextItem* /*item*/,
                                                                       const QString& link) {
  // The link is an absolute address; one that does not parse strictly is not opened.
  const QString trimmed = link.trimmed();
  if (!trimmed.isEmpty()) openURLAndCheckBrisvaneDetect(QUrl(trimmed, QUrl::StrictMode));
}
