#pragma once
// The n-grams of the full-text index that narrows message search. A message's entry holds the
// distinct grams of its seen text case-folded (folded() below): every trigram, and the 2- and 1-gram of the last
// two positions, so that each occurrence of any substring starts a gram that it is a prefix of.
// A keyword becomes a match expression of the same grams: its trigrams at every third position
// and the last (3 code points and more), or a prefix query of its 1 or 2 code points.
//
// Each code point is written so that the built-in "simple" tokenizer keeps a gram as one token
// and no query syntax can come from a keyword: ASCII letters (lower case, which the tokenizer
// folds to anyway, so that no token is an operator such as OR) and digits as they are, every
// other ASCII character as U+E000 plus its code, everything else as itself.
#include <QString>
#include <optional>

namespace searchindex {

// The form in which search compares texts, whatever their script: case-folded, then uppercased
// and folded again, so that the forms that fold to more than one letter meet too ("ß", "ẞ" and
// "SS" all become "ss"; "ς", "σ" and "Σ" become "σ"; "i", "I", the dotless "ı" and the dotted "İ"
// become "i"). Every search of message texts and of names compares these forms.
QString folded(const QString& text);
// Whether `part` occurs in `text`, compared as folded().
bool foldedContains(const QString& text, const QString& part);
// Whether every character is ASCII, whose folding is lower-casing.
bool isAscii(const QString& text);

// The index entry of a seen text: its distinct grams, separated by spaces; empty for an empty text.
QString gramsOf(const QString& seenText);

// The match expression that every row whose seen text, folded, contains the keyword folded
// satisfies. Nothing when the index cannot narrow the search: an empty keyword, or one with an
// unpaired surrogate (whose folded form need not occur where the keyword occurs).
std::optional<QString> matchExpressionFor(const QString& keyword);

// The entry of a row whose seen text is an interface text that changes with the language: such a
// row stays a candidate of every search. No gram can equal it.
QString localizedEntry();

}  // namespace searchindex
