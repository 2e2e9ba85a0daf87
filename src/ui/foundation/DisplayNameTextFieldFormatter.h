#pragma once
// Keeps a name field within a maximum length: an edit that would make the text longer is
// refused as a whole (the field keeps its text and selection) and exceedMaxLimit() is emitted.
//
// Install it with the field as its parent:
//   field->setValidator(new DisplayNameTextFieldFormatter(field));
// A text the field was given in code (setText, not edited since) is taken as it is, even when
// longer than the maximum; every user edit must then leave the text within the maximum.
// Without a field as parent every text is judged, the one set in code included.
//
// Lengths count UTF-16 code units, so most emoji count 2. Because an edit is taken or refused
// whole, the field never ends up holding half of an emoji, a flag or an accented letter.
#include <QString>
#include <QValidator>
#include <QVariant>
#include <QVariantMap>

class DisplayNameTextFieldFormatter : public QValidator {
  Q_OBJECT

 public:
  explicit DisplayNameTextFieldFormatter(QObject* parent = nullptr);
  ~DisplayNameTextFieldFormatter() override;

  // The largest allowed length; compared as unsigned, so a negative value means no limit.
  // Starts at the largest 32-bit value (no limit).
  qint32 maximumLength() const { return maximumLength_; }
  void setMaximumLength(qint32 length) { maximumLength_ = length; }

  // The object value is the text itself.
  QString stringForObjectValue(const QVariant& value) const;
  // Hands back the text as the object value; always succeeds.
  bool getObjectValue(QVariant* value, const QString& string, QString* errorDescription = nullptr) const;
  // None (a null text): the plain text is shown.
  QString attributedStringForObjectValue(const QVariant& value, const QVariantMap& defaultAttributes) const;

  // Whether an edit that results in the text may happen; on refusal emits exceedMaxLimit()
  // and offers no replacement.
  bool isPartialStringValid(const QString& partialString);

  // QValidator: Acceptable when isPartialStringValid(), else Invalid.
  State validate(QString& input, int& pos) const override;

 Q_SIGNALS:
  void exceedMaxLimit();

 private:
  qint32 maximumLength_;
};
