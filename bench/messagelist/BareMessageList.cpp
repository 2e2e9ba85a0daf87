/*
 * Reads pages of chat text from a keyed database, shapes them into bubbles once and paints the
 * visible ones on each call. readPage delivers rows newest first, and addOlder turns them round,
 * lays them out and puts them above the existing rows. rows_, tops_ and contentHeight_ describe
 * one column and have to change together, as the scrolling and painting code looks rows up through
 * tops_. The layout and painting half works without open: a caller such as BareGroupList fills in
 * the rows itself, with names and pictures.
 */
#include "BareMessageList.h"

#include <QFontInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTextLine>
#include <algorithm>
#include <cstring>

#include "../database/Statements.h"
#include "BareWallpaper.h"
#include "core/database/Connection.h"

namespace bench {

namespace {

// The chat view's geometry: bubbles at most the width minus 160, 8 points of inset, rows 12
// apart, 16 of corner radius.
constexpr double kSideRoom = 160;
// Applied on all four sides of a bubble's content, so layOut and paint have to use the same value.
constexpr double kInset = 8;
constexpr double kRowSpacing = 12;
constexpr double kRadius = 16;

// The kinds the page query leaves out and the undecrypted ones it keeps (Chat's constants).
constexpr int kTypePin = kBareTypePin;
constexpr int kTypeReaction = kBareTypeReaction;
constexpr int kTypeDecodeFailed = 402;
constexpr int kTypeHidden = 400;
constexpr int kStatusNotDecoded = -2;

}  // namespace

// Shared by the chat and group pages, whose placeholders must come in this order. SQLite numbers
// parameters from 1, hence the increment before each use. Six values are bound without the
// undecrypted rows and eleven with them.
void bindPageValues(sqlite3_stmt* s, qint64 scope, int offset, int count, bool withUndecrypted) {
  int i = 0;
  sqlite3_bind_int64(s, ++i, scope);
  for (const int type : {kTypePin, kTypeReaction, kTypeDecodeFailed}) sqlite3_bind_int(s, ++i, type);
  if (withUndecrypted) {
    for (const int v : {kStatusNotDecoded, kTypeDecodeFailed, kTypePin, kTypeReaction, kTypeHidden})
      sqlite3_bind_int(s, ++i, v);
  }
  // The count goes before the offset; swapping them would still bind without an error but read a
  // different page.
  sqlite3_bind_int(s, ++i, count);
  sqlite3_bind_int(s, ++i, offset);
}

// Looks a column up by its exact name, so readers do not depend on the column order of a SELECT *.
// Gives -1 when no column has the name.
int columnOf(sqlite3_stmt* s, const char* name) {
  for (int c = 0; c < sqlite3_column_count(s); ++c)
    if (!std::strcmp(sqlite3_column_name(s, c), name)) return c;
  return -1;
}

BareMessageList::BareMessageList(int width, int height, QString account)
    : width_(width), height_(height), account_(std::move(account)) {
  // Sizes in pixels keep the line heights independent of the screen's point scaling.
  font_.setPixelSize(17);
  nameFont_.setPixelSize(12);
  // The same glyphs as the list draws: every emoji from the colour emoji font, none from a
  // monochrome symbol font the system's fallback would pick for some of them.
  for (QFont* font : {&font_, &nameFont_})
    font->setFamilies({QFontInfo(*font).family(), QStringLiteral("Noto Color Emoji")});
}

// The handles are null when open was not called, and SQLite ignores null in these calls.
BareMessageList::~BareMessageList() {
  sqlite3_finalize(page_);
  sqlite3_finalize(pageWithUndecrypted_);
  sqlite3_close_v2(db_);
}

bool BareMessageList::open(const QString& path, const QByteArray& passPhrase) {
  // Setting the key comes before preparing, because the first prepare already reads the encrypted
  // schema.
  if (sqlite3_open_v2(path.toUtf8().constData(), &db_, database::Connection::kOpenReadOnly, nullptr) != SQLITE_OK ||
      sqlite3_key(db_, passPhrase.constData(), static_cast<int>(passPhrase.size())) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, sql::kChatPage, -1, &page_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, sql::kChatPageWithUndecrypted, -1, &pageWithUndecrypted_, nullptr) != SQLITE_OK) {
    error_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("open failed");
    return false;
  }
  return true;
}

// Fills only id, owner and text, so layOut makes bubbles without a name line or a picture from
// these rows. A payload that is not valid JSON gives an empty text.
bool BareMessageList::readPage(qint64 roomId, int offset, int count, bool withUndecrypted,
                               std::vector<BarePageRow>& rows) {
  sqlite3_stmt* s = withUndecrypted ? pageWithUndecrypted_ : page_;
  bindPageValues(s, roomId, offset, count, withUndecrypted);
  const int idColumn = columnOf(s, "id"), ownerColumn = columnOf(s, "owner"), msgColumn = columnOf(s, "msg");
  rows.clear();
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    BarePageRow row;
    row.id = sqlite3_column_int64(s, idColumn);
    row.owner = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, ownerColumn)));
    const QByteArray payload(reinterpret_cast<const char*>(sqlite3_column_blob(s, msgColumn)),
                             sqlite3_column_bytes(s, msgColumn));
    row.text = QJsonDocument::fromJson(payload).object().value(QStringLiteral("msg")).toString();
    rows.push_back(std::move(row));
  }
  // Reset also after an error, so that the statement can be bound again for the next page.
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (rc != SQLITE_DONE) {
    error_ = QString::fromUtf8(sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

// Does the costly shaping once per row; paint then only draws the stored layouts. Exactly one of
// picture and layout is set, and paint chooses its branch by that.
BareMessageList::Row BareMessageList::layOut(const BarePageRow& page) const {
  Row row;
  row.id = page.id;
  row.own = page.owner == account_;
  if (!page.name.isEmpty()) {
    row.name = std::make_unique<QTextLayout>(page.name, nameFont_);
    row.name->setCacheEnabled(true);
    row.name->beginLayout();
    // Only one line is created, so a name that would wrap does not go on to a second one. Its
    // height is known only after the width has been set.
    QTextLine line = row.name->createLine();
    line.setLineWidth(width_ - kSideRoom);
    row.nameHeight = line.height() + kInset / 2;
    row.name->endLayout();
  }
  double y = 0;
  if (!page.picture.isNull()) {
    row.picture = page.picture;
    row.pictureSize = page.pictureSize;
    row.textWidth = page.pictureSize.width();
    y = page.pictureSize.height();
  } else {
    // QTextLayout breaks lines only at the line separator, as a text edit's paragraphs do.
    QString text = page.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    row.layout = std::make_unique<QTextLayout>(text, font_);
    // Its shaped glyphs are kept too, so that painting it again does not shape it again.
    row.layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    row.layout->setTextOption(option);
    // The width left for text inside both insets: a view 400 wide gives 400 - 160 - 16 = 224.
    const double maxText = width_ - kSideRoom - 2 * kInset;
    row.layout->beginLayout();
    for (QTextLine line = row.layout->createLine(); line.isValid(); line = row.layout->createLine()) {
      // Setting the width is what breaks the line, so the height and natural width are read after
      // it.
      line.setLineWidth(maxText);
      line.setPosition(QPointF(0, y));
      y += line.height();
      // The widest line decides the bubble's width, so short messages get narrow bubbles.
      row.textWidth = std::max(row.textWidth, line.naturalTextWidth());
    }
    row.layout->endLayout();
  }
  // Text 40 high without a name gives 40 + 16 + 12 = 68, of which the bubble takes 56 and the gap
  // between rows 12.
  row.height = row.nameHeight + y + 2 * kInset + kRowSpacing;
  return row;
}

void BareMessageList::addOlder(const std::vector<BarePageRow>& newestFirst) {
  std::vector<Row> older;
  older.reserve(newestFirst.size() + rows_.size());
  double added = 0;
  for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
    older.push_back(layOut(*it));
    added += older.back().height;
  }
  // Rows own their layouts through unique_ptr and can only be moved, which also saves shaping them
  // again.
  for (Row& row : rows_) older.push_back(std::move(row));
  rows_ = std::move(older);
  tops_.resize(rows_.size());
  double y = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    tops_[i] = y;
    y += rows_[i].height;
  }
  contentHeight_ = y;
  // Moving the visible top by the added height keeps the same rows on screen: with 400 added
  // above, a top_ of 30 becomes 430. On a list that was empty it ends past the content, so
  // scrollToEnd has to follow.
  top_ += added;
}

// The old content height is the new row's top, so no other top changes. The view does not move;
// showing the row takes a scrollToEnd.
void BareMessageList::addNewest(const BarePageRow& page) {
  rows_.push_back(layOut(page));
  tops_.push_back(contentHeight_);
  contentHeight_ += rows_.back().height;
}

void BareMessageList::scrollToEnd() {
  // Content shorter than the view stays at the top instead of getting a negative position.
  top_ = std::max(0.0, contentHeight_ - height_);
}

void BareMessageList::scrollBy(double dy) {
  top_ = std::clamp(top_ + dy, 0.0, std::max(0.0, contentHeight_ - height_));
}

int BareMessageList::topRow() const {
  // Takes the last row starting at or above top_: tops 0, 50 and 120 with a top_ of 60 give row 1.
  // An empty list gives 0.
  const auto first = std::upper_bound(tops_.begin(), tops_.end(), top_);
  return first == tops_.begin() ? 0 : static_cast<int>(first - tops_.begin()) - 1;
}

void BareMessageList::paint(QImage& screen) const {
  QPainter painter(&screen);
  painter.setRenderHint(QPainter::Antialiasing);
  if (wallpaper_)
    wallpaper_->paint(painter, screen.size());
  else
    painter.fillRect(screen.rect(), Qt::white);
  const auto first = std::upper_bound(tops_.begin(), tops_.end(), top_);
  // Starts at the row that may be cut by the upper edge; rows above it cost nothing however long
  // the list is.
  size_t i = first == tops_.begin() ? 0 : static_cast<size_t>(first - tops_.begin()) - 1;
  const QColor incoming(0xE6, 0xE9, 0xF2);
  const QColor outgoing(0xAB, 0xEC, 0x81);
  painter.setPen(QColor(0x03, 0x07, 0x1A));
  for (; i < rows_.size() && tops_[i] < top_ + height_; ++i) {
    const Row& row = rows_[i];
    const double bubbleWidth = row.textWidth + 2 * kInset;
    const double x = row.own ? width_ - 20 - bubbleWidth : 20;
    // Half the row spacing goes above the content and the other half stays below it, 6 points
    // each.
    const double rowTop = tops_[i] - top_ + kRowSpacing / 2;
    if (row.name) {
      painter.setPen(QColor(0x5A, 0x60, 0x73));
      row.name->draw(&painter, QPointF(x, rowTop));
    }
    // Undoes the sum made in layOut, leaving the content height plus both insets.
    const QRectF bubble(x, rowTop + row.nameHeight, bubbleWidth, row.height - kRowSpacing - row.nameHeight);
    painter.setBrush(row.own ? outgoing : incoming);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(bubble, kRadius, kRadius);
    if (row.layout) {
      // The pen was switched off for the bubble's outline and has to be set again, or the text
      // would not be drawn.
      painter.setPen(QColor(0x03, 0x07, 0x1A));
      row.layout->draw(&painter, bubble.topLeft() + QPointF(kInset, kInset));
    } else {
      painter.drawImage(QRectF(bubble.topLeft() + QPointF(kInset, kInset), row.pictureSize), row.picture);
    }
  }
}

}  // namespace bench
