// Text helpers of the mini-HTML dialect: tag stripping, entity replacement, attribute values and the
// ampersand prefix rule of drawn text runs.
#pragma once

#include <QString>

// The text without tags; "<BR>" and "<HR>" (any letter case) become CR LF. A "<" without a ">" after it stays
// with the rest of the text. Entities are not decoded.
QString StripHTMLTags(const QString &Text);

// Text preparation before layout: the entities of the whole text ("&amp;" becomes "&&" for the prefix rule),
// "<#...>" shown as text starting with "#", CR and LF removed.
QString HTMLPrepareText(const QString &Text);

// "&nbsp;", "&lt;" and "&gt;" of one text run. Shortened tells whether a replacement made the run shorter.
QString HTMLRunEntities(const QString &Run, bool *Shortened = nullptr);

// The value of attribute Name in Tag (name found without regard to case as a whole word followed by "="):
// the text between double quotes, or an unquoted value up to a blank or ">". A null text when absent, an empty
// (not null) text when present without a value.
QString HTMLAttr(const QString &Tag, const QString &Name);
bool HTMLHasAttr(const QString &Tag, const QString &Name);

// A number of a tag; anything that does not read as an integer gives 0. Limited to +-Limit.
int HTMLNumber(const QString &Value, int Limit = 100000);

// A drawn run as shown: "&&" shows one "&", a single "&" is hidden and underlines the next character (its index
// goes to Underline, -1 when none), a trailing single "&" is dropped; tabs expand to the next stop of 8 characters.
QString HTMLDisplayText(const QString &Run, int *Underline = nullptr);
