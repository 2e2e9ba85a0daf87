#include "BareMessageList.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTextLine>
#include <algorithm>

#include "../database/Statements.h"
#include "core/database/Connection.h"

namespace bench {

namespace {

// The chat view's geometry: bubbles at most the width minus 160, 8 points of inset, rows 12
// apart, 16 of corner radius.
constexpr double kSideRoom = 160;
constexpr double kInset = 8;
constexpr double kRowSpacing = 12;
constexpr double kRadius = 16;

// The kinds the page query leaves out and the undecrypted ones it keeps (Chat's constants).
constexpr int kTypePin = 30;
constexpr int kTypeReaction = 200;
constexpr int kTypeDecodeFailed = 402;
constexpr int kTypeHidden = 400;
constexpr int kStatusNotDecoded = -2;

}  // namespace

BareMessageList::BareMessageList(int width, int height, QString account)
    : width_(width), height_(height), account_(std::move(account)) {
  font_.setPixelSize(17);
}

BareMessageList::~BareMessageList() {
  sqlite3_finalize(page_);
  sqlite3_finalize(pageWithUndecrypted_);
  sqlite3_close_v2(db_);
}

bool BareMessageList::open(const QString& path, const QByteArray& passPhrase) {
  if (sqlite3_open_v2(path.toUtf8().constData(), &db_, database::Connection::kOpenReadOnly, nullptr) != SQLITE_OK ||
      sqlite3_key(db_, passPhrase.constData(), static_cast<int>(passPhrase.size())) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, sql::kChatPage, -1, &page_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, sql::kChatPageWithUndecrypted, -1, &pageWithUndecrypted_, nullptr) != SQLITE_OK) {
    error_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("open failed");
    return false;
  }
  return true;
}

bool BareMessageList::readPage(qint64 roomId, int offset, int count, bool withUndecrypted,
                               std::vector<BarePageRow>& rows) {
  sqlite3_stmt* s = withUndecrypted ? pageWithUndecrypted_ : page_;
  int i = 0;
  sqlite3_bind_int64(s, ++i, roomId);
  for (const int type : {kTypePin, kTypeReaction, kTypeDecodeFailed}) sqlite3_bind_int(s, ++i, type);
  if (withUndecrypted) {
    for (const int v : {kStatusNotDecoded, kTypeDecodeFailed, kTypePin, kTypeReaction, kTypeHidden})
      sqlite3_bind_int(s, ++i, v);
  }
  sqlite3_bind_int(s, ++i, count);
  sqlite3_bind_int(s, ++i, offset);
  int idColumn = -1, ownerColumn = -1, msgColumn = -1;
  for (int c = 0; c < sqlite3_column_count(s); ++c) {
    const char* name = sqlite3_column_name(s, c);
    if (!std::strcmp(name, "id")) idColumn = c;
    if (!std::strcmp(name, "owner")) ownerColumn = c;
    if (!std::strcmp(name, "msg")) msgColumn = c;
  }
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
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (rc != SQLITE_DONE) {
    error_ = QString::fromUtf8(sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

BareMessageList::Row BareMessageList::layOut(const BarePageRow& page) const {
  Row row;
  row.id = page.id;
  row.own = page.owner == account_;
  row.layout = std::make_unique<QTextLayout>(page.text, font_);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  row.layout->setTextOption(option);
  const double maxText = width_ - kSideRoom - 2 * kInset;
  double y = 0;
  row.layout->beginLayout();
  for (QTextLine line = row.layout->createLine(); line.isValid(); line = row.layout->createLine()) {
    line.setLineWidth(maxText);
    line.setPosition(QPointF(0, y));
    y += line.height();
    row.textWidth = std::max(row.textWidth, line.naturalTextWidth());
  }
  row.layout->endLayout();
  row.height = y + 2 * kInset + kRowSpacing;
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
  for (Row& row : rows_) older.push_back(std::move(row));
  rows_ = std::move(older);
  tops_.resize(rows_.size());
  double y = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    tops_[i] = y;
    y += rows_[i].height;
  }
  contentHeight_ = y;
  top_ += added;
}

void BareMessageList::addNewest(const BarePageRow& page) {
  rows_.push_back(layOut(page));
  tops_.push_back(contentHeight_);
  contentHeight_ += rows_.back().height;
}

void BareMessageList::scrollToEnd() {
  top_ = std::max(0.0, contentHeight_ - height_);
}

void BareMessageList::scrollBy(double dy) {
  top_ = std::clamp(top_ + dy, 0.0, std::max(0.0, contentHeight_ - height_));
}

int BareMessageList::topRow() const {
  const auto first = std::upper_bound(tops_.begin(), tops_.end(), top_);
  return first == tops_.begin() ? 0 : static_cast<int>(first - tops_.begin()) - 1;
}

void BareMessageList::paint(QImage& screen) const {
  QPainter painter(&screen);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(screen.rect(), Qt::white);
  const auto first = std::upper_bound(tops_.begin(), tops_.end(), top_);
  size_t i = first == tops_.begin() ? 0 : static_cast<size_t>(first - tops_.begin()) - 1;
  const QColor incoming(0xE6, 0xE9, 0xF2);
  const QColor outgoing(0xAB, 0xEC, 0x81);
  painter.setPen(QColor(0x03, 0x07, 0x1A));
  for (; i < rows_.size() && tops_[i] < top_ + height_; ++i) {
    const Row& row = rows_[i];
    const double bubbleWidth = row.textWidth + 2 * kInset;
    const double x = row.own ? width_ - 20 - bubbleWidth : 20;
    const QRectF bubble(x, tops_[i] - top_ + kRowSpacing / 2, bubbleWidth, row.height - kRowSpacing);
    painter.setBrush(row.own ? outgoing : incoming);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(bubble, kRadius, kRadius);
    painter.setPen(QColor(0x03, 0x07, 0x1A));
    row.layout->draw(&painter, bubble.topLeft() + QPointF(kInset, kInset));
  }
}

}  // namespace bench
