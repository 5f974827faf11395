// Search words marked in a text as mini-HTML (black on yellow with the error wave), as the grid's search match,
// the pick lists and the value filter show them.
#pragma once

#include <QString>
#include <QStringList>

// The markup around one marked occurrence (55 characters in all).
inline constexpr char HighlightOpen[] = "<FONT color=\"clBlack\" bgcolor=\"clYellow\"><E>";
inline constexpr char HighlightClose[] = "</E></FONT>";

enum class THighlightOrder {
    // Each word's first occurrence anywhere in the text (grid cells, value filter).
    EachFromStart,
    // Each word after the previous word's occurrence; a word not found lets the next one start after as many
    // characters as the missing word has, less one (pick lists).
    InOrder
};

// Every complete tag (from "<" to the next ">") replaced by as many "^" as it has characters, so that positions stay
// and markup never matches; an unclosed "<" and what follows stay.
QString MaskHTMLTags(const QString &Text);

// Text with the first occurrence of each word wrapped in the highlight markup. Words are compared without regard to
// letter case. A mini-HTML text (IsHTML) keeps its tags, which never match; a plain text is escaped, so that it
// shows as it is. An occurrence never spans a mark made for an earlier word; empty words mark nothing.
QString HighlightWords(const QString &Text, const QStringList &Words, bool IsHTML, THighlightOrder Order);
