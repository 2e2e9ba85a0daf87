// The text bubble of the message list on received texts: the item is measured, laid out, painted
// on an offscreen image and hit-tested. Byte 0 chooses the form: bit 0 HTML (as from a bot),
// bit 1 outgoing, bits 2-4 the list's width (200 to 620 points), bits 5-7 the font size (9 to
// 23 pixels); the rest is the text as UTF-8. Each input is laid out twice, so at most 8 KB.
#include <QFont>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <cmath>
#include <memory>

#include "FuzzSupport.h"
#include "core/database/records/Chat.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/TextLayoutCache.h"

namespace {

constexpr size_t kMostBytes = 8 * 1024;

class ListStandIn : public QObject, public IMMessageTextItemDelegate, public IMMessageItemDelegate {
 public:
  double maxWidth = 400;
  QObject* delegateObject() override { return this; }
  double imMessageItemGetMaxWidth(IMMessageItem*) override { return maxWidth; }
};

bool finiteSize(const QSizeF& size) {
  return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() >= 0 && size.height() >= 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMostBytes) return 0;
  const uint8_t form = data[0];
  const bool html = form & 1;
  const bool outgoing = form & 2;
  const QString text = fuzzsupport::text(data + 1, size - 1);

  ListStandIn list;
  list.maxWidth = 200 + 60 * ((form >> 2) & 7);
  auto record = std::make_shared<Chat>();
  record->sender = outgoing ? QStringLiteral("me") : QStringLiteral("@newsbot");
  record->messageType = 0;
  record->sendStatus = 4;
  record->global_id = 1000;
  QJsonObject payload{{QStringLiteral("msg"), text}};
  if (html) payload.insert(QStringLiteral("parse_mode"), QStringLiteral("HTML"));
  record->setText(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));

  IMMessageUIModel model(record->sender, QStringLiteral("News"), 1.7e9, text);
  model.tag = record;
  model.isHTMLString = html;
  QFont font;
  font.setPixelSize(9 + 2 * ((form >> 5) & 7));
  model.textViewFont = font;

  {
    auto item = std::make_shared<IMMessageTextItem>(model);
    item->appliesMediaViewMaskAsOutgoing = outgoing;
    item->setDelegate(&list);
    item->setBaseDelegate(&list, &list);
    item->setTextColor(QColor(0x03, 0x07, 0x1A));

    const QSizeF display = item->mediaViewDisplaySize();
    FUZZ_CHECK(finiteSize(display));
    FUZZ_CHECK(finiteSize(item->textLabelSize()));
    // Measuring again gives the same bubble.
    FUZZ_CHECK(item->mediaViewDisplaySize() == display);

    const std::shared_ptr<LaidOutText> layout = item->textLayout();
    FUZZ_CHECK(layout != nullptr);
    const QSizeF laidOut = layout->size();
    FUZZ_CHECK(finiteSize(laidOut));
    const int length = layout->length();
    FUZZ_CHECK(length >= 0);

    // Painted on an image of the bubble's size (a very tall one is cut; the painting is not).
    QImage image(
        QSize(int(std::min(display.width(), 1024.0)), int(std::min(display.height(), 2048.0))).expandedTo({1, 1}),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      item->mediaView()->paint(painter, QRectF(QPointF(0, 0), display));
      layout->paint(painter, QPointF(0, 0), 0, length);
    }

    // Hit tests over the laid-out text and just outside it stay inside the text.
    for (const QPointF point : {QPointF(-5, -5), QPointF(laidOut.width() / 2, laidOut.height() / 2),
                                QPointF(laidOut.width() + 5, laidOut.height() + 5), QPointF(1, laidOut.height() - 1)}) {
      const int position = layout->positionAt(point);
      FUZZ_CHECK(position >= 0 && position <= length);
      const int character = layout->characterAt(point);
      FUZZ_CHECK(character >= -1 && character < std::max(length, 1));
      const auto [from, to] = layout->wordAt(position);
      FUZZ_CHECK(from >= 0 && from <= to && to <= length);
      FUZZ_CHECK(layout->textBetween(from, to).size() <= layout->textBetween(0, length).size());
    }
    item->clearCachedMediaViews();
  }
  return 0;
}
