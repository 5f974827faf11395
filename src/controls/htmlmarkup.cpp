// Tag stripping, entities, attribute values and the drawn-text prefix rule of the mini-HTML dialect.
#include "controls/htmlmarkup.h"

#include <array>
#include <utility>

// Turns mini-HTML text into plain or drawable text and reads attributes from tags, with no state
// kept between calls. The way to plain text strips tags first and then decodes entities in one
// pass. The way to drawn text has steps that depend on order: HTMLPrepareText decodes most
// entities but leaves "&lt;", "&gt;" and "&nbsp;" for HTMLRunEntities, so that a decoded "<" is
// not there yet while tags are looked for. HTMLDisplayText then resolves the ampersands that
// HTMLPrepareText doubled. Attribute lookups go through THTMLTagAttrs, which scans a tag once and
// keeps views into its text.
QString StripHTMLTags(const QString &Text)
{
    QString S = Text;
    S.replace(QLatin1String("<BR>"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    S.replace(QLatin1String("<HR>"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    QString Result;
    Result.reserve(S.size());
    qsizetype Pos = 0;
    while (true) {
        const qsizetype Open = S.indexOf('<', Pos);
        if (Open < 0)
            break;
        // The search starts at the "<", so a ">" in front of it is ordinary text: "a>b<i>c" gives
        // "a>bc".
        const qsizetype Close = S.indexOf('>', Open);
        if (Close < 0)
            break;
        Result += QStringView(S).mid(Pos, Open - Pos);
        Pos = Close + 1;
    }
    Result += QStringView(S).mid(Pos);
    return Result;
}

QString HTMLEscape(const QString &Text)
{
    QString Out;
    // The extra eighth is only a guess at the growth; a text with many special characters still
    // fits, at the cost of another allocation.
    Out.reserve(Text.size() + Text.size() / 8);
    // Working by character keeps the "&" of an inserted entity from being escaped again; "<&"
    // gives "&lt;&amp;".
    for (const QChar C : Text) {
        if (C == '&')
            Out += QLatin1String("&amp;");
        else if (C == '<')
            Out += QLatin1String("&lt;");
        else if (C == '>')
            Out += QLatin1String("&gt;");
        else
            Out += C;
    }
    return Out;
}

// Tags go before entities are decoded, so "&lt;b&gt;" survives as the text "<b>". Decoded output
// is not scanned again: "&amp;lt;" gives "&lt;" and not "<".
QString HTMLPlainText(const QString &Text)
{
    static const std::array<std::pair<QLatin1String, QString>, 12> Entities = {{
        {QLatin1String("&nbsp;"), QStringLiteral(" ")},
        {QLatin1String("&lt;"), QStringLiteral("<")},
        {QLatin1String("&gt;"), QStringLiteral(">")},
        {QLatin1String("&quot;"), QStringLiteral("\"")},
        {QLatin1String("&sect;"), QStringLiteral("\u00A7")},
        {QLatin1String("&permil;"), QStringLiteral("\u2030")},
        {QLatin1String("&reg;"), QStringLiteral("\u00AE")},
        {QLatin1String("&copy;"), QStringLiteral("\u00A9")},
        {QLatin1String("&para;"), QStringLiteral("\u00B6")},
        {QLatin1String("&trade;"), QStringLiteral("\u2122")},
        {QLatin1String("&euro;"), QStringLiteral("\u20AC")},
        {QLatin1String("&amp;"), QStringLiteral("&")},
    }};
    QString S = StripHTMLTags(Text);
    if (!S.contains('&'))
        return S;
    QString Out;
    Out.reserve(S.size());
    qsizetype I = 0;
    while (I < S.size()) {
        bool Replaced = false;
        if (S.at(I) == '&') {
            for (const auto &[Entity, Replacement] : Entities) {
                // Near the end of the text mid() returns fewer characters, which then simply
                // compare unequal.
                if (QStringView(S).mid(I, Entity.size()).compare(Entity, Qt::CaseInsensitive) == 0) {
                    Out += Replacement;
                    I += Entity.size();
                    Replaced = true;
                    break;
                }
            }
        }
        // An "&" that starts no known entity is copied as it is, so "&foo;" stays whole.
        if (!Replaced)
            Out += S.at(I++);
    }
    return Out;
}

QString HTMLPrepareText(const QString &Text)
{
    static const std::array<std::pair<QLatin1String, QString>, 9> Entities = {{
        {QLatin1String("&amp;"), QStringLiteral("&&")},
        {QLatin1String("&quot;"), QStringLiteral("\"")},
        {QLatin1String("&sect;"), QStringLiteral("\u00A7")},
        {QLatin1String("&permil;"), QStringLiteral("\u2030")},
        {QLatin1String("&reg;"), QStringLiteral("\u00AE")},
        {QLatin1String("&copy;"), QStringLiteral("\u00A9")},
        {QLatin1String("&para;"), QStringLiteral("\u00B6")},
        {QLatin1String("&trade;"), QStringLiteral("\u2122")},
        {QLatin1String("&euro;"), QStringLiteral("\u20AC")},
    }};
    // Must be at least the length of the longest table entry, "&permil;" with 8 characters; a
    // longer new entry would not be found without raising it.
    constexpr qsizetype LongestEntity = 8;
    // Entities are replaced until none is left; "&amp;amp;" becomes "&&amp;" and then "&&&". Replacing each
    // entity as its ";" arrives gives that result in one pass: an entity can only form where a replacement
    // ends in "&", so it ends further on.
    QString S;
    if (Text.contains('&')) {
        S.reserve(Text.size());
        for (const QChar C : Text) {
            S += C;
            if (C != ';')
                continue;
            qsizetype Amp = S.size() - 1;
            // Walks back from the ";" to the nearest "&" and gives up once the entity would be too
            // long, so the work for each ";" stays bounded.
            while (Amp >= 0 && S.size() - Amp <= LongestEntity && S.at(Amp) != '&')
                --Amp;
            if (Amp < 0 || S.at(Amp) != '&')
                continue;
            const QStringView Tail = QStringView(S).mid(Amp);
            for (const auto &[Entity, Replacement] : Entities) {
                // Tail is a view into S, so it must not be used once S is changed; the break below
                // leaves the loop before another comparison.
                if (Tail.compare(Entity, Qt::CaseInsensitive) == 0) {
                    S.truncate(Amp);
                    S += Replacement;
                    break;
                }
            }
        }
    } else {
        S = Text;
    }
    // Every "<#" loses its "<" and the next ">" after it that is still there; a "<" and a "#" that meet where a ">"
    // went count as one more "<#". One pass: each ">" met while such tags wait for theirs is dropped.
    QString Out;
    Out.reserve(S.size());
    // Counts the opened "<#" tags whose ">" has not come yet. "<#a>b" gives "#ab": the "<" raises
    // the count to 1 and the ">" brings it back to 0.
    int Waiting = 0;
    const qsizetype Size = S.size();
    for (qsizetype I = 0; I < Size; ++I) {
        const QChar C = S.at(I);
        const bool HashNext = I + 1 < Size && S.at(I + 1) == '#';
        if (C == '<' && HashNext) {
            ++Waiting;
        } else if (C == '>' && Waiting > 0) {
            --Waiting;
            // In "<#x<>#y>" dropping the first ">" would leave "<#" in the output, so that "<" is
            // removed too and waits for the last ">". The result is "#x#y".
            if (HashNext && Out.endsWith('<')) {
                Out.chop(1);
                ++Waiting;
            }
        } else {
            Out += C;
        }
    }
    // No blank takes the place of a line break: "one\r\ntwo" becomes "onetwo".
    Out.remove('\r');
    Out.remove('\n');
    return Out;
}

QString HTMLRunEntities(const QString &Run, bool *Shortened)
{
    static const std::array<std::pair<QLatin1String, QChar>, 3> Entities = {{
        {QLatin1String("&nbsp;"), QChar(' ')},
        {QLatin1String("&lt;"), QChar('<')},
        {QLatin1String("&gt;"), QChar('>')},
    }};
    QString S = Run;
    if (S.contains('&')) {
        for (const auto &[Entity, Replacement] : Entities) {
            // The first form in any letter case is replaced while a lower-case form is left: every form up to the
            // last lower-case one goes, later forms in other letter case stay.
            const qsizetype Last = S.lastIndexOf(Entity);
            // This search is case-sensitive, so a run holding just "&LT;" is left alone. In
            // "&LT;a&lt;b&LT;" the last lower-case form is at 5, so the forms at 0 and 5 are
            // replaced and the one at 10 stays: "<a<b&LT;".
            if (Last < 0)
                continue;
            QString Out;
            Out.reserve(S.size());
            qsizetype From = 0;
            for (qsizetype At = S.indexOf(Entity, 0, Qt::CaseInsensitive); At >= 0 && At <= Last;
                 At = S.indexOf(Entity, From, Qt::CaseInsensitive)) {
                Out += QStringView(S).mid(From, At - From);
                Out += Replacement;
                From = At + Entity.size();
            }
            Out += QStringView(S).mid(From);
            S = Out;
        }
    }
    // Each replacement puts one character in place of at least four, so a different size means
    // that something was replaced.
    if (Shortened)
        *Shortened = S.size() != Run.size();
    return S;
}

// Scans the tag from left to right and stores name and value as views, without copying. Repeated
// names are all stored, and the lookups take the first.
THTMLTagAttrs::THTMLTagAttrs(const QString &Tag)
{
    const QStringView T(Tag);
    const qsizetype Size = T.size();
    const auto NameChar = [](QChar C) { return C.isLetterOrNumber() || C == '_' || C == '-' || C == ':'; };
    // The "<" and "/" are optional, so the name is skipped in "<a x=1>", "a x=1" and "/a" alike.
    qsizetype I = T.startsWith('<') ? 1 : 0;
    if (I < Size && T.at(I) == '/')
        ++I;
    while (I < Size && NameChar(T.at(I)))
        ++I;
    while (I < Size && T.at(I) != '>') {
        if (!NameChar(T.at(I))) {
            ++I;
            continue;
        }
        const qsizetype NameStart = I;
        while (I < Size && NameChar(T.at(I)))
            ++I;
        const QStringView Name = T.mid(NameStart, I - NameStart);
        qsizetype J = I;
        while (J < Size && T.at(J) == ' ')
            ++J;
        if (J >= Size || T.at(J) != '=')
            continue;
        ++J;
        while (J < Size && T.at(J) == ' ')
            ++J;
        qsizetype ValueStart = J;
        qsizetype ValueEnd = J;
        // Inside double quotes blanks and ">" belong to the value; without them the first blank or
        // ">" ends it.
        if (J < Size && T.at(J) == '"') {
            ValueStart = J + 1;
            ValueEnd = T.indexOf('"', ValueStart);
            // An unclosed quote gives an empty value and ends the attributes.
            if (ValueEnd < 0)
                ValueEnd = ValueStart = Size;
            // The limit matters for an unclosed quote, where ValueEnd is Size and one more would
            // pass the end.
            I = qMin(Size, ValueEnd + 1);
        } else {
            while (ValueEnd < Size && T.at(ValueEnd) != ' ' && T.at(ValueEnd) != '>')
                ++ValueEnd;
            I = ValueEnd;
        }
        FAttrs.append({Name, T.mid(ValueStart, ValueEnd - ValueStart)});
    }
}

bool THTMLTagAttrs::Has(QStringView Name) const
{
    for (const TAttr &A : FAttrs)
        if (A.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString THTMLTagAttrs::Value(QStringView Name) const
{
    for (const TAttr &A : FAttrs)
        if (A.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return A.Value.isEmpty() ? QStringLiteral("") : A.Value.toString();
    return QString();
}

// Parses the whole tag on each call; to read several attributes, one THTMLTagAttrs does with a
// single scan. The result is a string of its own and not a view, so it outlives the temporary
// object.
QString HTMLAttr(const QString &Tag, const QString &Name)
{
    return THTMLTagAttrs(Tag).Value(Name);
}

bool HTMLHasAttr(const QString &Tag, const QString &Name)
{
    return THTMLTagAttrs(Tag).Has(Name);
}

// Reading as 64 bits lets values beyond the int range be limited instead of rejected: "3000000000"
// gives 100000 with the default Limit. "50%" is no integer and gives 0, as does a number too large
// for 64 bits. Limit must not be negative, or the bounds would be reversed.
int HTMLNumber(const QString &Value, int Limit)
{
    bool Ok = false;
    const qlonglong N = Value.trimmed().toLongLong(&Ok);
    if (!Ok)
        return 0;
    return int(qBound(qlonglong(-Limit), N, qlonglong(Limit)));
}

QString HTMLDisplayText(const QString &Run, int *Underline)
{
    // Without "&" and tab the shown text equals the run, so it is returned without a rebuild.
    if (!Run.contains('&') && !Run.contains('\t')) {
        if (Underline)
            *Underline = -1;
        return Run;
    }
    int Mark = -1;
    QString Out;
    Out.reserve(Run.size());
    for (qsizetype I = 0; I < Run.size(); ++I) {
        const QChar C = Run.at(I);
        if (C == '&') {
            if (I + 1 >= Run.size())
                break;
            const QChar Next = Run.at(++I);
            // The mark is an index into the shown text, not into Run, and a later mark replaces an
            // earlier one: "&a&b" gives "ab" with the mark at 1.
            if (Next != '&')
                Mark = int(Out.size());
            Out += Next;
        } else if (C == '\t') {
            // Stops are counted in shown characters, so hidden ampersands do not shift them. After
            // 3 characters a tab adds 5 blanks, after 8 it adds 8.
            Out += QString(8 - Out.size() % 8, ' ');
        } else {
            Out += C;
        }
    }
    if (Underline)
        *Underline = Mark;
    return Out;
}
