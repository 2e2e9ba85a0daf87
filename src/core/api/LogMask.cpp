#include "core/api/LogMask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <utility>

namespace api::logmask {

namespace {

// Parts of names whose values are credentials or key material.
const QStringList kSecretParts = {
    QStringLiteral("password"), QStringLiteral("passwd"), QStringLiteral("pwd"), QStringLiteral("token"),
    QStringLiteral("jwt"), QStringLiteral("key"), QStringLiteral("secret"), QStringLiteral("code"),
    QStringLiteral("captcha"), QStringLiteral("signature"), QStringLiteral("archive"), QStringLiteral("authorization"),
    QStringLiteral("cookie"), QStringLiteral("ticket"), QStringLiteral("cipher"), QStringLiteral("otp"),
    QStringLiteral("credential"), QStringLiteral("phone"), QStringLiteral("passphrase"), QStringLiteral("salt"),
    // what people wrote: message payloads, comments and notes stay out of the logs
    QStringLiteral("payload"), QStringLiteral("content"), QStringLiteral("comment"), QStringLiteral("msg")};

// Whole words of names ("userPin", "X-Auth-Token", "pass_phrase", "X-Api-Sign"); as plain parts
// they would also hit ordinary names such as "typing", "author", "bypass" or "design".
const QStringList kSecretWords = {QStringLiteral("pass"), QStringLiteral("pin"), QStringLiteral("auth"),
                                  QStringLiteral("sign"), QStringLiteral("sig")};

// Parameter names whose values name a local file ("filePath", "local_path", "fileName"), as their
// words run together.
const QStringList kFileNameParts = {QStringLiteral("filename"), QStringLiteral("filepath"),
                                    QStringLiteral("localpath")};

// Words of a path segment after which the next segment carries a credential ("/reset/<token>").
const QStringList kCarrierWords = {
    QStringLiteral("reset"),      QStringLiteral("verify"),       QStringLiteral("verification"),
    QStringLiteral("confirm"),    QStringLiteral("confirmation"), QStringLiteral("activate"),
    QStringLiteral("activation"), QStringLiteral("invite"),       QStringLiteral("invitation"),
    QStringLiteral("magic"),      QStringLiteral("unlock"),       QStringLiteral("recover"),
    QStringLiteral("recovery"),   QStringLiteral("token"),        QStringLiteral("tokens"),
    QStringLiteral("password"),   QStringLiteral("passwd"),       QStringLiteral("secret"),
    QStringLiteral("code"),       QStringLiteral("otp"),          QStringLiteral("ticket"),
    QStringLiteral("pin"),        QStringLiteral("pass"),         QStringLiteral("auth")};

// Name/value pairs ({"name": "password", "value": ...}): the fields naming the pair and the
// fields holding its value.
const QStringList kLabelFields = {QStringLiteral("name"),  QStringLiteral("key"),       QStringLiteral("field"),
                                  QStringLiteral("param"), QStringLiteral("parameter"), QStringLiteral("header"),
                                  QStringLiteral("label"), QStringLiteral("attribute")};
const QStringList kValueFields = {QStringLiteral("value"), QStringLiteral("values"),  QStringLiteral("val"),
                                  QStringLiteral("data"),  QStringLiteral("content"), QStringLiteral("text")};

// Texts inside texts (JSON in a string, a URL in a query value) are opened this deep; anything
// deeper is masked whole rather than shown unread.
constexpr int kMaxDepth = 8;

QString maskString(const QString& text, int depth);
QString maskUrl(const QString& text, int depth);

// Lower-case words of a name, split at punctuation, digits and changes of case ("XAuthToken" ->
// x, auth, token; "userPIN" -> user, pin).
QStringList nameWords(const QString& name) {
  QStringList words;
  QString word;
  const auto flush = [&] {
    if (!word.isEmpty()) words.append(std::exchange(word, QString()));
  };
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name.at(i);
    if (!c.isLetterOrNumber()) {
      flush();
      continue;
    }
    if (!word.isEmpty()) {
      const QChar previous = name.at(i - 1);
      const bool nextLower = i + 1 < name.size() && name.at(i + 1).isLower();
      if (c.isDigit() != previous.isDigit() ||
          (c.isUpper() && (previous.isLower() || (previous.isUpper() && nextLower))))
        flush();
    }
    word.append(c.toLower());
  }
  flush();
  return words;
}

// The name as the checks read it: compatibility forms (full-width letters, the long s, the Kelvin
// sign) as their plain letters, accents and other combining marks dropped ("İ" is "I" and a dot
// above), and the dotless "ı" as "i". Case stays for the word splits.
QString foldedName(const QString& name) {
  bool plain = true;
  for (const QChar c : name) plain = plain && c.unicode() < 0x80;
  if (plain) return name;
  const QString decomposed = name.normalized(QString::NormalizationForm_KD);
  QString out;
  out.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    const QChar::Category category = c.category();
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing) continue;
    out += c == QChar(0x0131) ? QLatin1Char('i') : c;
  }
  return out;
}

// At least `minSize` characters, with both letters and digits, each letter one `isLetter` takes
// and every other character one of `others`.
bool lettersAndDigitsOnly(const QString& text, qsizetype minSize, bool (*isLetter)(char16_t), QStringView others) {
  if (text.size() < minSize) return false;
  bool letter = false;
  bool digit = false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
      digit = true;
    else if (isLetter(u))
      letter = true;
    else if (!others.contains(c))
      return false;
  }
  return letter && digit;
}

// A SHA-1 or longer digest in hex (a signature, an HMAC, an API key): 40 or more hex digits with
// both letters and digits. Shorter ones are too often ids to hide.
bool looksLikeHexDigest(const QString& text) {
  return lettersAndDigitsOnly(text, 40, [](char16_t u) { return (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'); },
                              {});
}

// A whole text that is one token and nothing else: 16 or more characters of Base64, hex or UUID
// text with letters and digits, no blanks and no dots (versions and host names have dots).
bool looksLikeBareToken(const QString& text) {
  return lettersAndDigitsOnly(
      text, 16, [](char16_t u) { return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'); }, u"-_+/=~");
}

bool looksLikeJwt(const QString& text) {
  static const QRegularExpression jwt(QStringLiteral("^[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}$"));
  return text.size() > 30 && jwt.match(text).hasMatch();
}

// A long run of Base64 characters that changes between upper case, lower case and digits as
// often as random text does: a token or key, not a name or id ("ProfilePhoto2024" changes
// seldom, ids and UUIDs have no upper case).
bool looksLikeCredential(const QString& text) {
  if (looksLikeHexDigest(text)) return true;
  qsizetype size = text.size();
  while (size > 0 && text.at(size - 1) == QLatin1Char('=')) --size;
  if (size < 20) return false;
  bool upper = false;
  bool lower = false;
  bool digit = false;
  int changes = 0;
  int previous = -1;
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = text.at(i).unicode();
    int kind;
    if (c >= u'A' && c <= u'Z') {
      kind = 0;
      upper = true;
    } else if (c >= u'a' && c <= u'z') {
      kind = 1;
      lower = true;
    } else if (c >= u'0' && c <= u'9') {
      kind = 2;
      digit = true;
    } else if (c == u'-' || c == u'_' || c == u'+') {
      kind = 3;
    } else {
      return false;
    }
    if (previous >= 0 && kind != previous) ++changes;
    previous = kind;
  }
  return upper && lower && digit && changes * 3 >= size;
}

// A short identifier-like text ("password", "X-Auth-Token"), as names of pairs are.
bool looksLikeLabel(const QString& text) {
  static const QRegularExpression label(QStringLiteral("^[\\p{L}_][\\p{L}\\p{M}\\p{N}_ .\\-]{0,63}$"));
  return label.match(text).hasMatch() && !looksLikeCredential(text);
}

QString decoded(const QString& text) {
  return text.contains(QLatin1Char('%')) ? QUrl::fromPercentEncoding(text.toUtf8()) : text;
}

// The expressions below run on texts made well-formed first (lone surrogates replaced), so the
// matcher need not check the whole text again at each of its many starts.
constexpr auto kChecked = QRegularExpression::DontCheckSubjectStringMatchOption;

QString wellFormed(const QString& text) {
  if (QStringView(text).isValidUtf16()) return text;
  QString out = text;
  for (qsizetype i = 0; i < out.size(); ++i) {
    const QChar c = out.at(i);
    if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
      ++i;
    else if (c.isSurrogate())
      out[i] = QChar::ReplacementCharacter;
  }
  return out;
}

// Copies the text with every match of the expression replaced by what the callback makes of it.
template <typename Replace>
QString replaceMatches(const QString& input, const QRegularExpression& expression, Replace replace) {
  const QString text = wellFormed(input);
  QString out;
  qsizetype copied = 0;
  bool changed = false;
  QRegularExpressionMatchIterator it = expression.globalMatch(text, 0, QRegularExpression::NormalMatch, kChecked);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    out += QStringView(text).mid(copied, match.capturedStart() - copied);
    out += replace(match);
    copied = match.capturedEnd();
    changed = true;
  }
  if (!changed) return text;
  out += QStringView(text).mid(copied);
  return out;
}

// Where the value of a pair that starts at `start` ends: quoted values at their closing quote
// (escaped quotes of JSON shown inside a string included), others at the end of the line, at a
// "&" or (after "=") a ";", or where the next pair begins. Sets the masked span.
void pairValueSpan(const QString& text, qsizetype start, bool afterColon, qsizetype& innerStart, qsizetype& innerEnd) {
  static const QRegularExpression nextPair(
      QStringLiteral("[\\s,;]++(?:\\\\?[\"'])?[\\p{L}_][\\p{L}\\p{M}\\p{N}_.\\-]*(?:\\\\?[\"'])?[ \\t]*[=:]"));
  const QStringView rest = QStringView(text).mid(start);
  for (const QString& quote : {QStringLiteral("\\\""), QStringLiteral("\\'")}) {
    if (rest.startsWith(quote)) {
      innerStart = start + 2;
      const qsizetype close = text.indexOf(quote, innerStart);
      innerEnd = close < 0 ? text.size() : close;
      return;
    }
  }
  if (rest.startsWith(QLatin1Char('"')) || rest.startsWith(QLatin1Char('\''))) {
    const QChar quote = rest.at(0);
    innerStart = start + 1;
    qsizetype i = innerStart;
    while (i < text.size() && text.at(i) != quote) i += text.at(i) == QLatin1Char('\\') ? 2 : 1;
    innerEnd = qMin(i, text.size());
    return;
  }
  innerStart = start;
  qsizetype i = start;
  bool inGap = false;
  for (; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('&')) break;
    if (c == QLatin1Char(';') && !afterColon) break;
    const bool gap = c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char(';');
    // Only where a gap starts: the expression reads the whole gap itself.
    if (gap && !inGap &&
        nextPair
            .match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption | kChecked)
            .hasMatch())
      break;
    inGap = gap;
  }
  innerEnd = i;
}

// "name=value" and "name: value" pairs in free text: cookie and header lists, form and
// "key: value" lines, JSON fragments that are not a whole document.
QString maskPairs(const QString& input) {
  // Names in any script: a name spelled with "İ" must not hide its pair.
  static const QRegularExpression pair(
      QStringLiteral("(?<![\\p{L}\\p{M}\\p{N}_.\\-\\\\])(?:\\\\?[\"'])?([\\p{L}_][\\p{L}\\p{M}\\p{N}_.\\-]*)"
                     "(?:\\\\?[\"'])?[ \\t]*([=:])[ \\t]*"));
  const QString text = wellFormed(input);
  QString out;
  qsizetype copied = 0;
  qsizetype from = 0;
  while (from < text.size()) {
    const QRegularExpressionMatch match = pair.match(text, from, QRegularExpression::NormalMatch, kChecked);
    if (!match.hasMatch()) break;
    from = match.capturedEnd();
    if (!isSecretName(match.captured(1))) continue;
    qsizetype innerStart = 0;
    qsizetype innerEnd = 0;
    pairValueSpan(text, match.capturedEnd(), match.captured(2) == QStringLiteral(":"), innerStart, innerEnd);
    out += QStringView(text).mid(copied, innerStart - copied);
    out += kMask;
    copied = innerEnd;
    from = qMax(from, innerEnd);
  }
  if (copied == 0) return text;
  out += QStringView(text).mid(copied);
  return out;
}

// Free text: URLs in it, pairs, bearer credentials and JWTs.
QString maskText(const QString& text, int depth) {
  static const QRegularExpression urlInText(QStringLiteral("[A-Za-z][A-Za-z0-9+.\\-]*://[^\\s\"'<>]+"));
  static const QRegularExpression bearer(QStringLiteral("\\b(bearer\\s+)[A-Za-z0-9\\-._~+/]+=*"),
                                         QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression jwtInText(
      QStringLiteral("eyJ[A-Za-z0-9_-]{5,}\\.[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}"));
  QString out = text;
  if (out.contains(QStringLiteral("://")))
    out =
        replaceMatches(out, urlInText, [&](const QRegularExpressionMatch& m) { return maskUrl(m.captured(), depth); });
  if (out.contains(QLatin1Char('=')) || out.contains(QLatin1Char(':'))) out = maskPairs(out);
  if (out.contains(QStringLiteral("bearer"), Qt::CaseInsensitive))
    out = replaceMatches(out, bearer, [](const QRegularExpressionMatch& m) { return m.captured(1) + kMask; });
  if (out.contains(QStringLiteral("eyJ")))
    out = replaceMatches(out, jwtInText, [](const QRegularExpressionMatch&) { return kMask; });
  return out;
}

// The fields naming a secret when the object is a name/value pair; empty otherwise.
QStringList secretPairLabels(const QJsonObject& object) {
  bool valued = false;
  for (auto it = object.begin(); it != object.end() && !valued; ++it)
    valued = kValueFields.contains(it.key(), Qt::CaseInsensitive);
  if (!valued) return {};
  QStringList labels;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!it.value().isString() || !kLabelFields.contains(it.key(), Qt::CaseInsensitive)) continue;
    const QString label = it.value().toString();
    if (looksLikeLabel(label) && isSecretName(label)) labels.append(it.key());
  }
  return labels;
}

QJsonValue masked(const QJsonValue& value, int depth) {
  if (value.isObject()) {
    QJsonObject out;
    const QJsonObject object = value.toObject();
    const QStringList labels = secretPairLabels(object);
    const bool pair = !labels.isEmpty();
    for (auto it = object.begin(); it != object.end(); ++it) {
      // A pair's label names the secret ("key": "token") and is shown; its value is not.
      const bool label = pair && labels.contains(it.key());
      const bool secret = isSecretName(it.key()) || (pair && kValueFields.contains(it.key(), Qt::CaseInsensitive));
      const bool hide = secret && !label && !it.value().isNull() && !it.value().isBool();
      out.insert(it.key(), hide ? QJsonValue(kMask) : masked(it.value(), depth));
    }
    return out;
  }
  if (value.isArray()) {
    QJsonArray out;
    for (const QJsonValue& item : value.toArray()) out.append(masked(item, depth));
    return out;
  }
  if (value.isString()) return maskString(value.toString(), depth);
  return value;
}

QString compactJson(const QJsonValue& value) {
  if (value.isObject()) return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
  return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
}

// A text value wherever it comes from: JSON inside it, a whole URL or free text.
QString maskString(const QString& text, int depth) {
  if (looksLikeJwt(text) || looksLikeHexDigest(text)) return kMask;
  if (text.isEmpty()) return text;
  const bool plain = !text.contains(QLatin1Char(':')) && !text.contains(QLatin1Char('=')) &&
                     !text.contains(QLatin1Char('{')) && !text.contains(QLatin1Char('[')) &&
                     !text.contains(QStringLiteral("eyJ")) &&
                     !text.contains(QStringLiteral("bearer"), Qt::CaseInsensitive);
  if (plain) return text;
  if (depth > kMaxDepth) return kMask;
  static const QRegularExpression wholeUrl(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*://\\S*$"));
  const QString trimmed = text.trimmed();
  if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('['))) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError) {
      const QJsonValue inner = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
      return compactJson(masked(inner, depth + 1));
    }
  }
  if (wholeUrl.match(trimmed).hasMatch()) return maskUrl(trimmed, depth + 1);
  return maskText(text, depth + 1);
}

// A text naming a local file: an absolute path ("/home/..."), one under the home folder ("~/...")
// or a file URL.
bool looksLikeLocalPath(const QString& text) {
  if (text.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive) || text.startsWith(QStringLiteral("~/")))
    return true;
  return text.size() > 1 && text.startsWith(QLatin1Char('/')) && !text.startsWith(QStringLiteral("//")) &&
         !text.contains(QLatin1Char('\n'));
}

bool namesLocalFile(const QString& key) {
  const QString joined = nameWords(foldedName(key)).join(QString());
  for (const QString& part : kFileNameParts)
    if (joined.contains(part)) return true;
  return nameWords(foldedName(key)).contains(QStringLiteral("path"));
}

// Parameters as JSON. Local files show as kFileMask: their names and folders say what the user keeps.
QJsonValue fromVariant(const QVariant& value, const QString& key = QString()) {
  if (value.typeId() == QMetaType::QUrl) {
    const QUrl url = value.toUrl();
    return url.isLocalFile() ? kFileMask : url.toString();
  }
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString();
    if (!text.isEmpty() && (looksLikeLocalPath(text) || namesLocalFile(key))) return kFileMask;
    return text;
  }
  if (value.typeId() == QMetaType::QByteArray) return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
  if (value.typeId() == QMetaType::QVariantMap) {
    QJsonObject out;
    const QVariantMap map = value.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) out.insert(it.key(), fromVariant(it.value(), it.key()));
    return out;
  }
  if (value.typeId() == QMetaType::QVariantList) {
    QJsonArray out;
    for (const QVariant& item : value.toList()) out.append(fromVariant(item, key));
    return out;
  }
  return QJsonValue::fromVariant(value);
}

// "a=1&b=2" (query, fragment, form body), shown decoded. A value is masked by its name or its
// shape and otherwise read as a text of its own (a URL or JSON inside a value).
QString maskedPairs(const QString& encoded, int depth, QChar separator = QLatin1Char('&')) {
  QStringList out;
  for (const QString& item : encoded.split(separator)) {
    const qsizetype equals = item.indexOf(QLatin1Char('='));
    const QString name = decoded(equals < 0 ? item : item.left(equals));
    if (equals < 0) {
      out.append(looksLikeCredential(name) ? kMask : maskString(name, depth + 1));
      continue;
    }
    const QString value = decoded(item.mid(equals + 1));
    const bool secret = isSecretName(name) || looksLikeJwt(value) || looksLikeCredential(value);
    out.append(name + QLatin1Char('=') + (secret ? kMask : maskString(value, depth + 1)));
  }
  return out.join(separator);
}

bool carriesCredential(const QString& segment) {
  const QString lower = segment.toLower();
  bool maybe = false;
  for (const QString& word : kCarrierWords) maybe = maybe || lower.contains(word);
  if (!maybe) return false;
  for (const QString& word : nameWords(segment))
    if (kCarrierWords.contains(word)) return true;
  return false;
}

// Path segments keep their encoding unless masked: after a segment such as "reset" or "token",
// when shaped like a credential, and matrix parameters (";token=...") by name.
QString maskedPath(const QString& path, int depth) {
  QStringList segments = path.split(QLatin1Char('/'));
  bool afterCarrier = false;
  for (QString& segment : segments) {
    const qsizetype semicolon = segment.indexOf(QLatin1Char(';'));
    QString head = semicolon < 0 ? segment : segment.left(semicolon);
    const QString plain = decoded(head);
    const bool secret = !head.isEmpty() && (afterCarrier || looksLikeJwt(plain) || looksLikeCredential(plain));
    afterCarrier = carriesCredential(plain);
    if (secret)
      head = kMask;
    else if (head.contains(QLatin1Char('=')))
      head = maskedPairs(head, depth);
    if (semicolon >= 0) head += QLatin1Char(';') + maskedPairs(segment.mid(semicolon + 1), depth, QLatin1Char(';'));
    segment = head;
  }
  return segments.join(QLatin1Char('/'));
}

// Scheme and host as they are but for the password of the user info; then path, query and
// fragment.
QString maskUrl(const QString& text, int depth) {
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*://"));
  QString out;
  qsizetype position = 0;
  const QRegularExpressionMatch match = scheme.match(text);
  if (match.hasMatch()) {
    out = match.captured();
    position = match.capturedEnd();
    qsizetype end = position;
    while (end < text.size() && text.at(end) != QLatin1Char('/') && text.at(end) != QLatin1Char('?') &&
           text.at(end) != QLatin1Char('#'))
      ++end;
    QString authority = text.mid(position, end - position);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
      const QString info = authority.left(at);
      const qsizetype colon = info.indexOf(QLatin1Char(':'));
      const QString user = colon < 0 ? info : info.left(colon);
      out += looksLikeCredential(decoded(user)) || looksLikeJwt(decoded(user)) ? kMask : user;
      if (colon >= 0) out += QLatin1Char(':') + kMask;
      out += QLatin1Char('@');
      authority = authority.mid(at + 1);
    }
    // A host has no "=" or "&": text that does is not a host, and is masked like pairs.
    if (authority.contains(QLatin1Char('=')) || authority.contains(QLatin1Char('&')))
      authority = maskedPairs(authority, depth);
    out += authority;
    position = end;
  }
  qsizetype pathEnd = position;
  while (pathEnd < text.size() && text.at(pathEnd) != QLatin1Char('?') && text.at(pathEnd) != QLatin1Char('#'))
    ++pathEnd;
  out += maskedPath(text.mid(position, pathEnd - position), depth);
  position = pathEnd;
  if (position < text.size() && text.at(position) == QLatin1Char('?')) {
    qsizetype queryEnd = text.indexOf(QLatin1Char('#'), position);
    if (queryEnd < 0) queryEnd = text.size();
    out += QLatin1Char('?') + maskedPairs(text.mid(position + 1, queryEnd - position - 1), depth);
    position = queryEnd;
  }
  if (position < text.size()) out += QLatin1Char('#') + maskedPairs(text.mid(position + 1), depth);
  return out;
}

}  // namespace

bool isSecretName(const QString& name) {
  const QString folded = foldedName(name);
  const QString lower = folded.toLower();
  for (const QString& part : kSecretParts)
    if (lower.contains(part)) return true;
  bool maybeWord = false;
  for (const QString& word : kSecretWords) maybeWord = maybeWord || lower.contains(word);
  if (!maybeWord) return false;
  for (const QString& word : nameWords(folded))
    if (kSecretWords.contains(word)) return true;
  return false;
}

QString headers(const HeaderMap& headers) {
  QStringList lines;
  for (auto it = headers.begin(); it != headers.end(); ++it)
    lines.append(it.key() + QStringLiteral(": ") + (isSecretName(it.key()) ? kMask : maskString(it.value(), 0)));
  return lines.join(QStringLiteral(", "));
}

QString json(const QJsonValue& value) {
  const QJsonValue out = masked(value, 0);
  if (out.isObject() || out.isArray()) return compactJson(out);
  if (out.isString()) return out.toString();
  if (out.isUndefined() || out.isNull()) return QStringLiteral("(null)");
  return QString::fromUtf8(QJsonDocument(QJsonArray{out}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

QString params(const QVariant& params) {
  if (!params.isValid()) return QStringLiteral("(null)");
  return json(fromVariant(params));
}

QString body(const QByteArray& body, int contentType) {
  if (body.isEmpty()) return QString();
  if (contentType == kContentForm) return maskedPairs(QString::fromUtf8(body), 0);
  if (contentType == kContentText) {
    const QString text = QString::fromUtf8(body);
    // A body that is one token and nothing else is the secret itself.
    if (looksLikeBareToken(text.trimmed())) return kMask;
    static const QRegularExpression space(QStringLiteral("\\s"));
    // Without white space a text with "=" is form-encoded: its names may be percent-encoded.
    if (text.contains(QLatin1Char('=')) && !text.contains(space)) return maskedPairs(text, 0);
    return maskString(text, 0);
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error == QJsonParseError::NoError)
    return json(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
  return QStringLiteral("<%1 bytes>").arg(body.size());
}

QString url(const QString& text) {
  return maskUrl(text, 0);
}

}  // namespace api::logmask

namespace api::logmask {

[[gnu::init_priority(101)]] const QString kMask = QStringLiteral("<masked>");
[[gnu::init_priority(101)]] const QString kFileMask = QStringLiteral("<file>");

}  // namespace api::logmask
