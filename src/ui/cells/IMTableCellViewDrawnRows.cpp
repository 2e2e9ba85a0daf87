// The rows the cell draws itself: files (kind 8) in the file cells, the chat views' own text
// kinds 5, 101 and 103 with their links, and the bracketed-tag texts 501 to 504 and 507.
#include <QFontMetricsF>
#include <QJsonObject>
#include <cmath>

#include "core/database/records/Chat.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/session/LoginManager.h"
#include "ui/cells/FileNameMarks.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/cells/IMTableCellViewShared.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace cells {
namespace {

// Shared by both kinds of text view below, so their text wraps at the same width.
constexpr double kTextBoxWidth = 379;

// Empty unless a test sets it, and an empty function means that the real transfer storage is
// asked.
FileDownloadCheck& downloadCheckOverride() {
  static FileDownloadCheck check;
  return check;
}

// Width of the text's bounding box in the 379-point box, extended outward to whole points.
double measuredWidth(const QString& text, const QFont& font) {
  // Rounding each edge outward keeps a fraction of a glyph from being cut off: a box from 0.4 to
  // 100.2 gives 101 - 0 = 101, where its plain width is 99.8.
  const QRectF used = StyleUtil::rectForStringDrawing(text, font, kTextBoxWidth);
  return std::ceil(used.right()) - std::floor(used.left());
}

// An unset edit count reads as 0, so it means not edited. So does a null record or one of another
// type.
bool recordEdited(const std::shared_ptr<MessageProtocol>& tag) {
  if (const auto chat = std::dynamic_pointer_cast<Chat>(tag)) return chat->edited.value_or(0) != 0;
  if (const auto group = std::dynamic_pointer_cast<GroupChat>(tag)) return group->edited.value_or(0) != 0;
  return false;
}

QColor systemBlue() {
  return palette::systemBlue();
}

}  // namespace

// Passing an empty function brings the real lookup back.
void setFileDownloadCheckForTesting(FileDownloadCheck check) {
  downloadCheckOverride() = std::move(check);
}

// An empty key is answered before either source is asked, so not even a test check sees one. A
// missing transfer hub means that nothing is downloading.
bool fileIsDownloading(const QString& fileKey) {
  if (fileKey.isEmpty()) return false;
  if (const FileDownloadCheck& check = downloadCheckOverride()) return check(fileKey);
  const auto hub = filetransfer::DataTransferHandler::hubHandler();
  return hub && hub->storage().checkKeyIsDownloading(fileKey);
}

}  // namespace cells

QString IMTableCellView::getfileSizeString(qint64 bytes) {
  return StyleUtil::getfileSizeString(bytes);
}

// Labels this cell was built without are skipped.
void IMTableCellView::setTextColor(const QColor& color) {
  for (auto* label : {&textLabel, &fileCellSizeLabel, &fileNameLabel})
    if (*label) (*label)->textColor = color;
  setNeedsDisplay();
}

// --- File rows ---

void IMTableCellView::setupFileInfoViewUI(const IMMessageUIModel& model) {
  // 1.
  if (fileCellSizeLabel) fileCellSizeLabel->setText(getfileSizeString(model.fileSize));
  // Only the label gets the name with its marks made visible. The icon below is chosen from the
  // name as it came.
  if (fileNameLabel) fileNameLabel->setText(cells::withVisibleBidiMarks(model.text));
  if (fileIconImageView) fileIconImageView->setNamedImage(QString(), StyleUtil::getFileIcon2FromFileName(model.text));
  // 2.
  const bool expiredMask = model.maskType == 1;
  // Written for both outcomes, so a reused cell drops the mask of an expired file when the next
  // file is not masked.
  if (fileExpiredContentView) fileExpiredContentView->hidden = !expiredMask;
  if (fileExpiredImageView) fileExpiredImageView->hidden = !expiredMask;
  if (fileExpriedLabel) fileExpriedLabel->hidden = !expiredMask;
  // 3. and 4.
  const QString login = LoginManager::instance().loginAccountName();
  const std::shared_ptr<MessageProtocol>& record = model.tag;
  const bool ownRecord = record && record->sender == login;
  // Upload states apply only to the account's own record with fromDevice 1. An own record with
  // another value takes the download branch below, like a received one.
  if (ownRecord && record->fromDevice == 1) {
    setFileKey(record->uploadFileReuseKey());
    const bool expired = record->checkChatIsExpired();
    const int status = record->sendStatus.value_or(0);
    // A missing send status counts as 0, still sending. Expiry outranks the status: an expired 0
    // or 1 falls to the last branch and shows as failed. There 404 also means failed, while a
    // status such as 2 that has not expired reads as sent.
    if (status == 0 && !expired) {
      setIsDownloading(true);
      if (failImageView) failImageView->hidden = true;
      statusLine_.failHidden = true;
      updateProgressViewProgress(0);
    } else if (status == 1 && !expired) {
      setIsDownloading(false);
      if (failImageView) failImageView->hidden = true;
      statusLine_.failHidden = true;
    } else {
      setIsDownloading(false);
      const bool failed = expired || status == 404;
      if (failImageView) failImageView->hidden = !failed;
      statusLine_.failHidden = !failed;
      if (progressLabel)
        progressLabel->setText(
            foundation::localized(failed ? QStringLiteral("msg_file_not_send") : QStringLiteral("msg_file_sent")));
    }
  } else if (record) {
    // The message text of a file record is JSON, and its "file_key" is what progress notifications
    // are matched against.
    const QJsonObject payload = MiscUtil::receiveJson(record->text()).object();
    const QJsonValue key = payload.value(QStringLiteral("file_key"));
    // No "file_key" (or no JSON): no transfer key, so no progress reaches the cell.
    setFileKey(key.isString() ? key.toString() : QString());
    // Must follow setFileKey, because it reads that key back. With no key the answer is false, and
    // the transfer views are hidden.
    setIsDownloading(cells::fileIsDownloading(fileKey()));
  }
  // 5.
  if (model.forwardFrom && !model.forwardFrom->isEmpty()) {
    // The forward line takes 20: the bubble grows from 57 to 77 and the icon moves from 10 to 30.
    // The two numbers must change together, or the file content no longer sits right under the
    // line.
    if (bubbleViewHeightConstraint) *bubbleViewHeightConstraint = 77;
    if (fileIconImageViewTopconstraint) *fileIconImageViewTopconstraint = 30;
    if (forwardFromView) forwardFromView->hidden = false;
    const QColor tint = ownRecord ? palette::white() : palette::black();
    if (forwardFromNameLabel) {
      // A copy, so recolouring the runs leaves the model's own line as it was.
      RichText line = *model.forwardFrom;
      line.color = tint;
      // White on the own gradient, black on the grey bubble, whatever the line was made with.
      for (RichTextRun& run : line.runs) run.color = tint;
      forwardFromNameLabel->setText(line.plainText());
      forwardFromNameLabel->attributed = line;
      forwardFromNameLabel->textColor = tint;
    }
    if (forwardIconImageView)
      forwardIconImageView->setNamedImage(QStringLiteral("icon_sign_forward"),
                                          cells::cellImageNamed(QStringLiteral("icon_sign_forward"), tint));
  } else {
    // Puts back the plain measures, because a reused cell may still have those of a forwarded
    // file.
    if (bubbleViewHeightConstraint) *bubbleViewHeightConstraint = 57;
    if (fileIconImageViewTopconstraint) *fileIconImageViewTopconstraint = 10;
    if (forwardFromView) forwardFromView->hidden = true;
    if (forwardFromNameLabel) forwardFromNameLabel->setText(QStringLiteral(""));
  }
  setNeedsLayout();
}

// --- Text kinds 5, 101 and 103 ---

void IMTableCellView::setupTextViewUIByData(const IMMessageUIModel& model) {
  // Sizes the view to its text at once and adds the links later. The row therefore has its final
  // size before the search ends, and links change only how the text is drawn.
  if (!textView) return;
  // 1.
  const QFont font = DefaultStyle::withEmojiFallback(model.textViewFont);
  textView->setString(model.text);
  textView->setFont(font);
  textView->setTextColor(cells::recordEdited(model.tag) ? palette::danger() : palette::mainText());
  // 2.
  const double w = cells::measuredWidth(model.text, font);
  // The 10 is room around the text and is not part of the measured width: a text 101 wide gets a
  // view of 111. The height below is measured at 101, the width at which the lines were found to
  // fit, and then gets 4 more.
  if (textViewWidthConstraint) *textViewWidthConstraint = w + 10;
  if (textViewHeightConstraint) *textViewHeightConstraint = StyleUtil::heightForStringDrawing(model.text, font, w) + 4;
  setNeedsLayout();
  // 3. The text's links, found off the GUI thread; setString dropped the old link runs.
  matches.clear();
  // Numbers each binding. If the search of binding 1 ends after binding 2 has begun, 1 no longer
  // equals 2 and its result is dropped.
  const quint64 generation = ++linkSearchGeneration_;
  // The search works on its own copy, so it touches neither the cell nor the model from the other
  // thread. The same copy is later compared with the text on show.
  const QString text = model.text;
  std::weak_ptr<IMTableCellView*> weak = self_;
  foundation::runOffGuiThread([text] { return links::findLinks(text); },
                              [weak, generation, text](const QList<links::LinkMatch>& found) {
                                auto alive = weak.lock();
                                if (!alive) return;
                                IMTableCellView& cell = **alive;
                                // Bound to another text meanwhile: its own search applies.
                                if (cell.linkSearchGeneration_ != generation || !cell.textView) return;
                                // Stored before the check for an empty list, so matches always
                                // belongs to the text of this binding, even when it has no links.
                                cell.matches = found;
                                if (found.isEmpty()) return;
                                QList<QTextLayout::FormatRange> formats;
                                const QString shown = cell.textView->string();
                                for (const links::LinkMatch& match : found) {
                                  // The range must lie inside the shown text: a match at 5 with
                                  // length 10 needs 15 characters and is refused in a text of 12.
                                  if (shown != text || match.start < 0 || match.start + match.length > shown.size()) {
                                    // The text changed under the search: no stale link runs.
                                    formats.clear();
                                    continue;
                                  }
                                  QTextLayout::FormatRange range;
                                  range.start = match.start;
                                  range.length = match.length;
                                  range.format.setForeground(cells::systemBlue());
                                  range.format.setFontUnderline(true);
                                  range.format.setAnchor(true);
                                  // The address is carried by the run itself, so it can be read
                                  // back from the formatted text.
                                  range.format.setAnchorHref(match.url);
                                  formats.append(range);
                                }
                                cell.textView->setFormats(formats);
                                cell.setNeedsDisplay();
                              });
}

// --- Bracketed-tag texts 501 to 504 and 507 ---

void IMTableCellView::setupPhotoAndVoiceHideTextViewUIByData(const IMMessageUIModel& model) {
  // These texts are drawn in two styles: the leading tag in bold and its own colour, the rest
  // plain. They get no link search.
  if (!textView) return;
  const QFont plain = DefaultStyle::withEmojiFallback(cells::systemFont(14));
  QFont bold = plain;
  bold.setBold(true);
  // 1.
  textView->setString(model.text);
  textView->setFont(plain);
  // The text view wakes with a clear colour; a text without a tag would not show at all.
  textView->setTextColor(palette::mainText());
  // 2.
  const QRectF used = StyleUtil::rectForStringDrawing(model.text, bold, cells::kTextBoxWidth);
  if (textViewWidthConstraint) *textViewWidthConstraint = std::ceil(used.right()) - std::floor(used.left()) + 10;
  if (textViewHeightConstraint) *textViewHeightConstraint = std::ceil(used.bottom()) - std::floor(used.top());
  // 3.
  const qsizetype close = model.text.indexOf(QLatin1Char(']'));
  // The tag ends at the first closing bracket, included. In "[Photo] hi" that is index 6, so the
  // tag covers 0 to 6 with length 7, and the rest starts at 7 with length 10 - 7 = 3. Without a
  // bracket the text keeps the plain font and main colour set above.
  if (close >= 0) {
    QTextLayout::FormatRange tag;
    tag.start = 0;
    tag.length = static_cast<int>(close + 1);
    tag.format.setFont(bold);
    tag.format.setForeground(palette::noteTagText());
    QTextLayout::FormatRange rest;
    rest.start = tag.length;
    rest.length = static_cast<int>(model.text.size() - tag.length);
    rest.format.setFont(plain);
    rest.format.setForeground(palette::noteRestText());
    textView->setFormats({tag, rest});
  }
  setNeedsLayout();
}
