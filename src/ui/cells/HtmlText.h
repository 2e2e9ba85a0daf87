#pragma once
// HTML texts of bots and official accounts ("parse_mode" "HTML"), read into styled runs. Only a
// small set of tags counts (b, strong, i, em, u, s, del, a, code, pre, br, p, ul, ol, li,
// blockquote); every other tag is dropped and its text kept, except script, style and similar
// containers, whose content is dropped too. Links keep only http and https addresses. Nothing is
// ever loaded: no images, no style sheets, no fonts.
#include <QColor>
#include <QFont>
#include <QString>

#include "ui/cells/RichText.h"

class Contact;
class MessageProtocol;

namespace htmltext {

// How much of a received HTML text is read: at most `sourceUnits` UTF-16 units of the HTML
// itself (a text of tags alone costs its length), into at most `textUnits` units of text.
struct ReadLimits {
  qsizetype textUnits = qsizetype(1) << 16;
  qsizetype sourceUnits = qsizetype(1) << 22;
};

// The runs of the HTML text; runs carry only what the tags say (bold, italic, underline,
// strike-out, a link value, and for code a fixed-pitch font of the base font's size); colours
// and the other fonts come from the layout. `leftOut`, when given, tells whether anything past
// the limits was left unread.
RichText parseHtml(const QString& html, const QFont& baseFont = QFont(), const ReadLimits& limits = {},
                   bool* leftOut = nullptr);

// Cuts the runs to at most `limit` UTF-16 units of text (an inline picture counts one), where a
// character ends, and to at most `maxRuns` runs; false, the runs unchanged, when they hold no
// more than that.
bool cutText(RichText& text, int limit, qsizetype maxRuns = -1);

// Whether a row shows its text as HTML: the record asks for it ("parse_mode" "HTML") and the
// sender is a bot or an official account of the service. From anyone else the text is plain.
bool isHtmlAllowed(const MessageProtocol& record, const Contact* sender);

}  // namespace htmltext
