// Text helpers of the mini-HTML dialect: tag stripping, entity replacement, attribute values and the
// ampersand prefix rule of drawn text runs.
#pragma once

#include <QString>
#include <QVarLengthArray>

// The text without tags; "<BR>" and "<HR>" (any letter case) become CR LF. A "<" without a ">" after it stays
// with the rest of the text. Entities are not decoded.
QString StripHTMLTags(const QString &Text);

// Plain text made safe to splice into mini-HTML: "&", "<" and ">" become entities, so the text shows as it is
// (no tags, no prefix underline).
QString HTMLEscape(const QString &Text);

// The text a reader sees: tags stripped as StripHTMLTags does, then the entities of the dialect decoded.
QString HTMLPlainText(const QString &Text);

// Text preparation before layout: the entities of the whole text ("&amp;" becomes "&&" for the prefix rule),
// "<#...>" shown as text starting with "#", CR and LF removed.
QString HTMLPrepareText(const QString &Text);

// "&nbsp;", "&lt;" and "&gt;" of one text run. Shortened tells whether a replacement made the run shorter.
QString HTMLRunEntities(const QString &Run, bool *Shortened = nullptr);

// The attributes of one tag, read once: name=value pairs after the tag name, values in double quotes or up to a
// blank or ">". Names compare without regard to case. The tag text must outlive the object.
class THTMLTagAttrs
{
public:
    explicit THTMLTagAttrs(const QString &Tag);
    bool Has(QStringView Name) const;
    // The value of Name; a null text when absent, an empty (not null) text when present without a value.
    QString Value(QStringView Name) const;

private:
    struct TAttr {
        QStringView Name;
        QStringView Value;
    };
    QVarLengthArray<TAttr, 8> FAttrs;
};

// The value of attribute Name in Tag, as THTMLTagAttrs reads it.
QString HTMLAttr(const QString &Tag, const QString &Name);
bool HTMLHasAttr(const QString &Tag, const QString &Name);

// A number of a tag; anything that does not read as an integer gives 0. Limited to +-Limit.
int HTMLNumber(const QString &Value, int Limit = 100000);

// A drawn run as shown: "&&" shows one "&", a single "&" is hidden and underlines the next character (its index
// goes to Underline, -1 when none), a trailing single "&" is dropped; tabs expand to the next stop of 8 characters.
QString HTMLDisplayText(const QString &Run, int *Underline = nullptr);
