#pragma once
// Text digests as lower-case hex, and hex text back to bytes.
//
// The digested bytes are the text's UTF-8 encoding cut to as many bytes as the text has UTF-16
// code units. For ASCII that is the whole text; for other text only a leading part of its UTF-8
// is digested. Stored pass phrases, password hashes and the message keys peers derive all rest
// on this cut, so it must stay as it is.
#include <QByteArray>
#include <QString>

namespace crypto {

// Each is null when the crypto library cannot compute the digest (no usable provider); callers
// treat a null digest as a failure, never as a key or a pass phrase.
QString sha1(const QString& text);    // 40 digits
QString sha224(const QString& text);  // 56 digits
QString sha256(const QString& text);  // 64 digits
QString sha384(const QString& text);  // 96 digits
QString sha512(const QString& text);  // 128 digits

// The bytes written by the text's pairs of hex digits (either case), read from the start while a
// whole pair remains; a final unpaired character is ignored, so a text shorter than two
// characters gives no bytes. A pair that is not two hex digits gives a zero byte, which keeps
// the later bytes in their places.
QByteArray hexToBytes(const QString& text);

}  // namespace crypto
