// Reading report templates: the head and body split, markers, bracketed expressions, picture tags and the page
// settings, with errors that name the file and line.
#include "extensions/reporttemplate.h"

#include "core/uResourceStrings.h"
#include "extensions/reportpictures.h"
#include "extensions/reportvalue.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocumentFragment>
#include <algorithm>

namespace
{

// Turns the HTML text of a report template into lists of nodes for the body, the page header and
// the page footer. FromFile decodes and checks the file, FromText hands the text to a
// TTemplateParser, and its Run splits off the head and lets ParseBody walk the rest character by
// character. ParseBody gathers literal text and passes brackets, markers and picture tags to
// helpers that return the position after what they consumed. New nodes go to the list on top of
// FStack, which opening and closing markers push and pop. The first error ends the parse with an
// EReportError.
const TResourceString stoodeep("reporttemplate.stoodeep", "маркеры «#band» и «#if» вложены глубже %1 уровней");

} // namespace

// Works in a single pass from left to right, so decoded text is not decoded again: "&amp;lt;"
// gives "&lt;", not "<". A reference that cannot be resolved stays as written.
QString HtmlUnescape(const QString &Text)
{
    if (!Text.contains(u'&'))
        return Text;
    static const QRegularExpression reference(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z]+);"));
    QString out;
    qsizetype last = 0;
    auto it = reference.globalMatch(Text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(Text).mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        QString replacement = match.captured(0);
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.startsWith(QStringLiteral("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                         : name.mid(1).toUInt(&ok);
            // Zero, values beyond U+10FFFF and numbers that overflow toUInt keep the reference as
            // written. For "&#x41;" the name is "#x41", mid(2) is "41", and base 16 gives 65, the
            // letter A.
            if (ok && code > 0 && code < 0x110000) {
                const char32_t ch = code;
                replacement = QString::fromUcs4(&ch, 1);
            }
        } else if (name == u"lt")
            replacement = QStringLiteral("<");
        else if (name == u"gt")
            replacement = QStringLiteral(">");
        else if (name == u"amp")
            replacement = QStringLiteral("&");
        else if (name == u"quot")
            replacement = QStringLiteral("\"");
        else if (name == u"apos")
            replacement = QStringLiteral("'");
        else {
            // The other named references as the HTML reader knows them ("&laquo;", "&mdash;" …).
            const QString decoded = QTextDocumentFragment::fromHtml(replacement).toPlainText();
            // Only a result of one UTF-16 unit is accepted; an empty or longer one leaves the
            // reference as it was.
            if (decoded.size() == 1)
                replacement = decoded;
        }
        out += replacement;
        last = match.capturedEnd();
    }
    out += QStringView(Text).mid(last);
    return out;
}

namespace
{

// Text is filled even when the result is false, so callers must look at the result first. The
// conversion runs on assignment to Text, which is why hasError is asked afterwards. Stateless
// makes a sequence cut off at the end of the bytes count as an error.
bool DecodeUtf8(const QByteArray &Bytes, QString &Text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    Text = decoder.decode(Bytes);
    if (decoder.hasError())
        return false;
    // Left in place, a byte order mark would end up in the head or in the first text node.
    if (Text.startsWith(QChar(0xFEFF)))
        Text.remove(0, 1);
    return true;
}

// The title wins whenever the element exists, even if it is empty; the meta tag is consulted only
// without one. That tag must give name before content, with content in double quotes. Line breaks
// and runs of blanks in the name shrink to single spaces.
QString ReportNameOf(const QString &Head)
{
    static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression meta(
        QStringLiteral("<meta\\s+name\\s*=\\s*[\"']report-name[\"']\\s+content\\s*=\\s*\"([^\"]*)\""),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch match = title.match(Head);
    if (!match.hasMatch())
        match = meta.match(Head);
    return match.hasMatch() ? HtmlUnescape(match.captured(1)).simplified() : QString();
}

// Any one of the three signs is enough, so a fragment without html and title tags passes as long
// as it contains a marker.
bool LooksLikeTemplate(const QString &Text)
{
    return Text.contains(QStringLiteral("<html"), Qt::CaseInsensitive) ||
           Text.contains(QStringLiteral("<title"), Qt::CaseInsensitive) || Text.contains(QStringLiteral("<!--#"));
}

// Bands and conditions nested deeper than this are refused.
constexpr int MaxMarkerNesting = 64;

// One parser serves one Run, since the stack stays filled afterwards. It holds references to the
// text, the target and the pictures, which must outlive it. Positions are offsets into FText
// everywhere, and line numbers are derived from them when needed.
class TTemplateParser
{
public:
    TTemplateParser(const QString &Text, TReportTemplate &Target, const TReportPictures &Pictures)
        : FText(Text), FTarget(Target), FPictures(Pictures)
    {
        // Offsets at which lines begin, in ascending order as LineAt's binary search requires. For
        // "ab\ncd" the list is 0, 3.
        FLineStarts.push_back(0);
        for (int i = 0; i < int(Text.size()); ++i)
            if (Text[i] == u'\n')
                FLineStarts.push_back(i + 1);
    }

    void Run()
    {
        static const QRegularExpression bodyOpen(QStringLiteral("<body\\b[^>]*>"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch body = bodyOpen.match(FText);
        // Without a body tag the whole text is parsed as body, and Head and Tail are not set.
        int begin = 0;
        int end = int(FText.size());
        if (body.hasMatch()) {
            begin = int(body.capturedEnd());
            FTarget.Head = FText.left(begin);
            FTarget.Tail = QStringLiteral("</body></html>");
            const int close = int(FText.lastIndexOf(QStringLiteral("</body"), -1, Qt::CaseInsensitive));
            // A closing tag that stands before the opening one is ignored and the body runs to the
            // end of the text. Whatever follows the closing tag is dropped, as Tail is a fixed
            // text.
            if (close >= begin)
                end = close;
            HeadMarkers(begin);
        }
        FTarget.ReportName = ReportNameOf(body.hasMatch() ? FTarget.Head : FText);
        // The root entry keeps FStack.back() valid for the whole parse; a size of 1 means that no
        // marker is open.
        FStack.push_back({&FTarget.Body, nullptr, TOpen::Root, 0, QString()});
        ParseBody(begin, end);
        if (FStack.size() > 1) {
            // The innermost open marker is reported. Its Line counts from one while FLineStarts
            // counts from zero, hence the subtraction.
            const TOpen &open = FStack.back();
            Error(FLineStarts[open.Line - 1],
                  QStringLiteral("маркер «%1» не закрыт маркером «<!--#end-->»").arg(open.Marker));
        }
    }

private:
    // An open marker. List takes the new nodes while the entry is on top; Node is the node being
    // filled, or null for the root, headers and footers. These pointers into vectors stay valid
    // because only the list on top grows: the list that holds an open node gets no further nodes
    // until that node is closed.
    struct TOpen {
        enum TKind { Root, Band, Condition, Header, Footer };
        TReportNodes *List;
        TReportNode *Node;
        TKind Kind;
        int Line;
        QString Marker;
        bool InElse = false;
    };

    // The index of the first line start beyond Pos equals the one-based line number. With starts 0
    // and 3, offset 2 gives 1 and offset 3 gives 2.
    int LineAt(int Pos) const
    {
        return int(std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Pos) - FLineStarts.begin());
    }

    [[noreturn]] void Error(int Pos, const QString &What) const
    {
        throw EReportError(FTarget.Where(LineAt(Pos)) + What);
    }

    TReportNodes &Current() { return *FStack.back().List; }

    // Adjacent pieces are joined into one text node. Picture depends on this: a source without
    // expressions, even one with "[[", is at most one node.
    static void AddText(TReportNodes &Into, QStringView Text)
    {
        if (Text.isEmpty())
            return;
        if (!Into.empty() && Into.back().Kind == TReportNode::nkText)
            Into.back().Text += Text;
        else {
            TReportNode node;
            node.Text = Text.toString();
            Into.push_back(std::move(node));
        }
    }

    bool At(int Pos, const char *What) const
    {
        return QStringView(FText).mid(Pos).startsWith(QLatin1String(What), Qt::CaseInsensitive);
    }

    // The position of the "]" that closes the expression opened at Pos; quotes inside are skipped.
    int ExpressionEnd(int Pos, int End) const
    {
        // Outside quotes a second "[" or a line break stops the search, so a forgotten "]" is
        // reported where it opened instead of swallowing the text after it. In "[F(']')]" the
        // quoted bracket at offset 4 is passed over and the result is 7. An unclosed quote runs to
        // End and gives the same error.
        QChar quote;
        for (int j = Pos + 1; j < End; ++j) {
            const QChar c = FText[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'\'' || c == u'"')
                quote = c;
            else if (c == u']')
                return j;
            else if (c == u'[' || c == u'\n')
                break;
        }
        Error(Pos, QStringLiteral("скобка «[» не закрыта"));
    }

    std::shared_ptr<TReportExpression> Compile(const QString &Text, int Pos) const
    {
        // The expression stands in HTML, so references are decoded before compiling: "a &lt; b" is
        // compiled as "a < b". The compiler's message is thrown again with the file and line in
        // front.
        try {
            return std::make_shared<TReportExpression>(HtmlUnescape(Text));
        } catch (const EReportError &error) {
            Error(Pos, error.Message());
        }
    }

    // "[expression]" at Pos (not "[["): adds the node and returns the position after "]".
    int Expression(int Pos, int End, bool InTag, TReportNodes &Into)
    {
        const int close = ExpressionEnd(Pos, End);
        TReportNode node;
        node.Kind = TReportNode::nkExpression;
        node.Expression = Compile(FText.mid(Pos + 1, close - Pos - 1), Pos);
        node.InTag = InTag;
        node.Line = LineAt(Pos);
        Into.push_back(std::move(node));
        return close + 1;
    }

    // "[" at Pos: "[[" adds a "[", anything else an expression; returns the position after it.
    int Bracket(int Pos, int End, bool InTag, TReportNodes &Into)
    {
        // Only the opening bracket is doubled; a lone "]" is plain text. Thus "[[x]" comes out as
        // "[x]".
        if (Pos + 1 < End && FText[Pos + 1] == u'[') {
            AddText(Into, u"[");
            return Pos + 2;
        }
        return Expression(Pos, End, InTag, Into);
    }

    // Text inside a tag from Begin to End: expressions and "[[" only.
    void Inline(int Begin, int End, TReportNodes &Into)
    {
        int i = Begin;
        // Start of the text not yet added. It is added before each bracket is handled, which keeps
        // the nodes in source order.
        int literal = Begin;
        while (i < End) {
            if (FText[i] != u'[') {
                ++i;
                continue;
            }
            AddText(Into, QStringView(FText).mid(literal, i - literal));
            i = Bracket(i, End, true, Into);
            literal = i;
        }
        AddText(Into, QStringView(FText).mid(literal, End - literal));
    }

    // Skips a value inside a tag up to the character Stop (or, without one, a blank or ">"), passing over
    // expressions; returns the position of the stop.
    int ValueEnd(int Pos, int End, QChar Stop) const
    {
        // Expressions are crossed whole because they may contain the very character that ends the
        // value: in "[F("a")]" the inner quotes do not count. If no stop is found, the result is
        // End.
        int j = Pos;
        while (j < End) {
            const QChar c = FText[j];
            if (c == u'[' && !(j + 1 < End && FText[j + 1] == u'['))
                j = ExpressionEnd(j, End) + 1;
            else if (c == u'[')
                j += 2;
            else if (Stop.isNull() ? (c.isSpace() || c == u'>') : c == Stop)
                return j;
            else
                ++j;
        }
        return j;
    }

    // "<img …>" at Pos: a picture node; returns the position after ">".
    int Picture(int Pos, int End)
    {
        // The first pass only locates the value of src and the closing ">"; nodes are made
        // afterwards. Attributes are read one at a time so that a ">" inside a quoted value does
        // not end the tag.
        int j = Pos + 4;
        int srcBegin = -1, srcEnd = -1, tagEnd = -1;
        while (j < End) {
            while (j < End && FText[j].isSpace())
                ++j;
            if (j >= End)
                break;
            if (FText[j] == u'>') {
                tagEnd = j;
                break;
            }
            const int nameBegin = j;
            while (j < End && (FText[j].isLetterOrNumber() || FText[j] == u'-' || FText[j] == u'_' || FText[j] == u':'))
                ++j;
            const QString name = FText.mid(nameBegin, j - nameBegin);
            // A character that cannot belong to a name, such as "/", is stepped over; without this
            // the loop would not advance.
            if (name.isEmpty()) {
                ++j;
                continue;
            }
            while (j < End && FText[j].isSpace())
                ++j;
            // An attribute without a value: j already stands on the next name or on ">", so the
            // loop goes on from there.
            if (j >= End || FText[j] != u'=')
                continue;
            ++j;
            while (j < End && FText[j].isSpace())
                ++j;
            int valueBegin = j, valueEnd = j;
            if (j < End && (FText[j] == u'"' || FText[j] == u'\'')) {
                valueBegin = j + 1;
                valueEnd = ValueEnd(valueBegin, End, FText[j]);
                j = valueEnd + 1;
            } else {
                valueEnd = ValueEnd(j, End, QChar());
                j = valueEnd;
            }
            if (name.compare(QStringLiteral("src"), Qt::CaseInsensitive) == 0) {
                srcBegin = valueBegin;
                srcEnd = valueEnd;
            }
        }
        // Also reached when a value's quote is not closed, since ValueEnd then returns End and the
        // loop stops without seeing ">".
        if (tagEnd < 0)
            Error(Pos, QStringLiteral("тег <img> не закрыт"));
        // Without src there is no picture to place, so the tag becomes ordinary text with its
        // expressions.
        if (srcBegin < 0) {
            Inline(Pos, tagEnd + 1, Current());
            return tagEnd + 1;
        }
        TReportNode node;
        node.Kind = TReportNode::nkPicture;
        node.Line = LineAt(Pos);
        // The tag is cut into three: Children up to the value of src, Else the value itself, After
        // the remainder. For <img src="a.png"> these are <img src=" then a.png then ">, so the
        // quotes stay outside the value.
        Inline(Pos, srcBegin, node.Children);
        Inline(srcBegin, srcEnd, node.Else);
        Inline(srcEnd, tagEnd + 1, node.After);
        // A source of plain text is already known here, so a missing picture is reported with its
        // line while the template is read. An empty source is checked too; one with an expression
        // is not resolved at this point.
        if (node.Else.size() <= 1 && (node.Else.empty() || node.Else.front().Kind == TReportNode::nkText)) {
            const QString source = node.Else.empty() ? QString() : HtmlUnescape(node.Else.front().Text);
            if (FPictures.Resolve(source).isEmpty())
                Error(Pos, QStringLiteral("нет рисунка «%1» в папке шаблона").arg(QuotedInMessage(source)));
        }
        Current().push_back(std::move(node));
        return tagEnd + 1;
    }

    void ApplyPage(const QString &Settings, int Pos)
    {
        // Starting from the layout in force, a marker changes only the settings it names, and
        // several page markers add up.
        QPageSize size = FTarget.Page.pageSize();
        QPageLayout::Orientation orientation = FTarget.Page.orientation();
        QMarginsF margins = FTarget.Page.margins(QPageLayout::Millimeter);
        // Items are split at spaces before quotes are looked at, so a value cannot contain a
        // space, not even in quotes.
        for (const QString &item : Settings.split(u' ', Qt::SkipEmptyParts)) {
            const QString key = item.section(u'=', 0, 0).toLower();
            const QString value = item.section(u'=', 1).remove(u'"').remove(u'\'');
            if (key == u"size") {
                static const std::pair<const char *, QPageSize::PageSizeId> sizes[] = {{"A3", QPageSize::A3},
                                                                                       {"A4", QPageSize::A4},
                                                                                       {"A5", QPageSize::A5},
                                                                                       {"Letter", QPageSize::Letter},
                                                                                       {"Legal", QPageSize::Legal}};
                const auto found = std::find_if(std::begin(sizes), std::end(sizes), [&](const auto &s) {
                    return value.compare(QLatin1String(s.first), Qt::CaseInsensitive) == 0;
                });
                if (found == std::end(sizes))
                    Error(Pos, QStringLiteral("неизвестный размер бумаги «%1»").arg(value));
                size = QPageSize(found->second);
            } else if (key == u"orientation") {
                if (value.compare(QStringLiteral("portrait"), Qt::CaseInsensitive) == 0)
                    orientation = QPageLayout::Portrait;
                else if (value.compare(QStringLiteral("landscape"), Qt::CaseInsensitive) == 0)
                    orientation = QPageLayout::Landscape;
                else
                    Error(Pos, QStringLiteral("неизвестная ориентация «%1»").arg(value));
            } else if (key == u"margins") {
                // Millimetres from 0 to 100: one number for all sides, or four in the order left,
                // top, right, bottom. "10,5,10,15" gives top 5 and bottom 15. An empty part, as in
                // "10,,10", is not a number and is refused.
                QList<double> numbers;
                for (const QString &part : value.split(u',')) {
                    bool ok = false;
                    const double number = part.trimmed().toDouble(&ok);
                    if (!ok || number < 0 || number > 100)
                        Error(Pos, QStringLiteral("неверные поля «%1»").arg(value));
                    numbers << number;
                }
                if (numbers.size() == 1)
                    margins = QMarginsF(numbers[0], numbers[0], numbers[0], numbers[0]);
                else if (numbers.size() == 4)
                    margins = QMarginsF(numbers[0], numbers[1], numbers[2], numbers[3]);
                else
                    Error(Pos, QStringLiteral("неверные поля «%1»").arg(value));
            } else
                Error(Pos, QStringLiteral("неизвестный параметр страницы «%1»").arg(item));
        }
        FTarget.Page = QPageLayout(size, orientation, margins, QPageLayout::Millimeter);
    }

    // Markers before the body: only the page settings may stand there.
    void HeadMarkers(int End)
    {
        static const QRegularExpression marker(QStringLiteral("<!--#(.*?)-->"),
                                               QRegularExpression::DotMatchesEverythingOption);
        // The view begins at the start of FText, so the offsets of a match serve directly as
        // positions for error messages.
        auto it = marker.globalMatch(QStringView(FText).left(End));
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const QString content = match.captured(1).trimmed();
            const QString word = content.section(u' ', 0, 0);
            if (word.compare(QStringLiteral("page"), Qt::CaseInsensitive) != 0)
                Error(int(match.capturedStart()), QStringLiteral("маркер «#%1» стоит вне <body>").arg(word));
            ApplyPage(content.section(u' ', 1), int(match.capturedStart()));
        }
    }

    // FStack counts the root as well: with 64 markers open its size is 65, and one more is
    // refused.
    void Open(TReportNode::TKind Kind, TOpen::TKind OpenKind, const QString &Text,
              std::shared_ptr<TReportExpression> Condition, int Pos, const QString &Marker)
    {
        // The report is built by walking the tree: its depth stays bounded.
        if (int(FStack.size()) > MaxMarkerNesting)
            Error(Pos, stoodeep.Text().arg(MaxMarkerNesting));
        TReportNode node;
        node.Kind = Kind;
        node.Text = Text;
        node.Expression = std::move(Condition);
        node.Line = LineAt(Pos);
        Current().push_back(std::move(node));
        // The address is taken after push_back, because the insertion may move the nodes of the
        // list.
        TReportNode *opened = &Current().back();
        FStack.push_back({&opened->Children, opened, OpenKind, opened->Line, Marker});
    }

    // "<!--#…-->" at Pos; returns the position after it.
    int Marker(int Pos, int End)
    {
        // The content begins after the five characters "<!--#" and ends at the first "-->", even
        // one inside quotes, so an expression in a marker cannot contain that sequence.
        const int close = int(FText.indexOf(QStringLiteral("-->"), Pos + 5));
        if (close < 0 || close >= End)
            Error(Pos, QStringLiteral("маркер «<!--#» не закрыт «-->»"));
        const QString content = FText.mid(Pos + 5, close - Pos - 5).trimmed();
        // Only a space ends the word; a line break right after it would count as part of the word.
        const QString word = content.section(u' ', 0, 0).toLower();
        const QString rest = content.section(u' ', 1).trimmed();
        const QString shown = QStringLiteral("#") + content.left(60);
        const bool atRoot = FStack.size() == 1;
        if (word == u"band") {
            static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
            if (!name.match(rest).hasMatch())
                Error(Pos, QStringLiteral("у полосы «%1» нет имени набора данных").arg(shown));
            Open(TReportNode::nkBand, TOpen::Band, rest, nullptr, Pos, shown);
        } else if (word == u"if") {
            if (rest.isEmpty())
                Error(Pos, QStringLiteral("у маркера «#if» нет условия"));
            Open(TReportNode::nkCondition, TOpen::Condition, QString(), Compile(rest, Pos), Pos, shown);
        } else if (word == u"else") {
            // The stack entry stays and merely switches its list, so one "#end" closes both
            // branches. InElse refuses a second "#else" for the same condition.
            TOpen &open = FStack.back();
            if (open.Kind != TOpen::Condition || open.InElse)
                Error(Pos, QStringLiteral("маркер «#else» без «#if»"));
            open.InElse = true;
            open.List = &open.Node->Else;
        } else if (word == u"end") {
            if (atRoot)
                Error(Pos, QStringLiteral("лишний маркер «#end»"));
            // "#end" closes whatever was opened last, be it a band, a condition, a header or a
            // footer.
            FStack.pop_back();
        } else if (word == u"pageheader" || word == u"pagefooter") {
            const bool header = word == u"pageheader";
            if (!atRoot)
                Error(Pos, QStringLiteral("колонтитул «%1» стоит внутри другого маркера").arg(shown));
            TReportNodes &list = header ? FTarget.PageHeader : FTarget.PageFooter;
            if (!list.empty())
                Error(Pos, QStringLiteral("колонтитул «%1» задан второй раз").arg(shown));
            // The nodes go straight into the target's own list and no node is left in the body,
            // hence the null Node.
            FStack.push_back({&list, nullptr, header ? TOpen::Header : TOpen::Footer, LineAt(Pos), shown});
        } else if (word == u"page") {
            if (!atRoot)
                Error(Pos, QStringLiteral("маркер «#page» стоит внутри другого маркера"));
            ApplyPage(rest, Pos);
        } else if (word == u"barcode" || word == u"crosstab" || word == u"outline") {
            // The word is searched again in FText because content was trimmed and its offsets no
            // longer fit. The options need real positions so that their errors name the right
            // line.
            ObjectMarker(word, Pos, int(FText.indexOf(word, Pos + 5, Qt::CaseInsensitive)) + int(word.size()), close);
        } else
            Error(Pos, QStringLiteral("неизвестная полоса «%1»").arg(shown));
        return close + 3;
    }

    // One option of a marker. Expression is set only for a bracketed value, which is how ValueOf
    // tells it from text; Pos is the offset of the key, for error messages.
    struct TOption {
        QString Key;
        QString Text;
        std::shared_ptr<TReportExpression> Expression;
        int Pos = 0;
    };

    // The "key=value" options of a marker between Begin and End: a value is a word, a quoted text or a bracketed
    // expression.
    std::vector<TOption> Options(int Begin, int End)
    {
        // For type=ean13 value=[a] text="x y" the result is three options: "ean13", "a" with its
        // compiled expression, and "x y". Repeated keys are all returned in source order, so it is
        // up to the caller what a repetition does.
        std::vector<TOption> options;
        int i = Begin;
        while (true) {
            while (i < End && FText[i].isSpace())
                ++i;
            if (i >= End)
                return options;
            TOption option;
            option.Pos = i;
            while (i < End && (FText[i].isLetterOrNumber() || FText[i] == u'_'))
                ++i;
            option.Key = FText.mid(option.Pos, i - option.Pos).toLower();
            if (option.Key.isEmpty() || i >= End || FText[i] != u'=')
                Error(option.Pos,
                      QStringLiteral("в маркере ожидалось «имя=значение», а не «%1»")
                          .arg(QuotedInMessage(FText.mid(option.Pos, End - option.Pos).section(u' ', 0, 0))));
            ++i;
            if (i < End && FText[i] == u'[') {
                const int close = ExpressionEnd(i, End);
                option.Text = FText.mid(i + 1, close - i - 1);
                option.Expression = Compile(option.Text, i);
                i = close + 1;
            } else if (i < End && (FText[i] == u'\'' || FText[i] == u'"')) {
                // The value ends at the next quote of the same kind. Such a quote can still be
                // written inside as a reference like "&quot;", because decoding comes after this
                // search.
                const int close = int(FText.indexOf(FText[i], i + 1));
                if (close < 0 || close >= End)
                    Error(i, QStringLiteral("кавычка значения «%1» не закрыта").arg(option.Key));
                option.Text = HtmlUnescape(FText.mid(i + 1, close - i - 1));
                i = close + 1;
            } else {
                // A bare word runs to the next blank and is taken as it stands, without decoding
                // references; it may be empty.
                const int begin = i;
                while (i < End && !FText[i].isSpace())
                    ++i;
                option.Text = FText.mid(begin, i - begin);
            }
            options.push_back(std::move(option));
        }
    }

    // Serves both an unknown key and a value that does not fit. Since it does not return, YesNo
    // and Number can end in it without giving a value.
    [[noreturn]] void BadOption(const TOption &Option, const QString &Marker) const
    {
        Error(Option.Pos, QStringLiteral("у маркера «#%1» нет параметра «%2» или его значение «%3» не подходит")
                              .arg(Marker, Option.Key, QuotedInMessage(Option.Text)));
    }

    bool YesNo(const TOption &Option, const QString &Marker) const
    {
        const QString value = Option.Text.toLower();
        if (value == u"yes" || value == u"true" || value == u"1" || value == u"да")
            return true;
        if (value == u"no" || value == u"false" || value == u"0" || value == u"нет")
            return false;
        BadOption(Option, Marker);
    }

    double Number(const TOption &Option, const QString &Marker, double Low, double High) const
    {
        bool ok = false;
        const double value = Option.Text.toDouble(&ok);
        if (!ok || !(value >= Low && value <= High))
            BadOption(Option, Marker);
        return value;
    }

    // An option's expression: bracketed, or a quoted text standing for itself.
    std::shared_ptr<TReportExpression> ValueOf(const TOption &Option)
    {
        if (Option.Expression)
            return Option.Expression;
        // The text becomes a quoted literal, with quotes doubled. Compile decodes references, so
        // each "&" is escaped first: A&B's is passed on as 'A&amp;B''s' and compiled as 'A&B''s'.
        QString literal = Option.Text;
        return Compile(QStringLiteral("'") +
                           literal.replace(u'\'', QStringLiteral("''")).replace(u'&', QStringLiteral("&amp;")) +
                           QStringLiteral("'"),
                       Option.Pos);
    }

    void AddObject(TReportNode Node, int Pos)
    {
        Node.Line = LineAt(Pos);
        Current().push_back(std::move(Node));
    }

    void BarCodeMarker(int Begin, int End, int Pos)
    {
        auto spec = std::make_shared<TBarCodeSpec>();
        TReportNode node;
        node.Kind = TReportNode::nkBarCode;
        // Kept apart because the kind in the spec does not show whether the marker named one.
        bool typed = false;
        for (const TOption &option : Options(Begin, End)) {
            if (option.Key == u"type") {
                if (!ParseBarCodeKind(option.Text, spec->Kind))
                    Error(option.Pos,
                          QStringLiteral("неизвестный вид штрихкода «%1»").arg(QuotedInMessage(option.Text)));
                typed = true;
            } else if (option.Key == u"value")
                node.Expression = ValueOf(option);
            else if (option.Key == u"width")
                spec->WidthMm = Number(option, QStringLiteral("barcode"), 1, 1000);
            else if (option.Key == u"height")
                spec->HeightMm = Number(option, QStringLiteral("barcode"), 1, 1000);
            else if (option.Key == u"text")
                spec->ShowText = YesNo(option, QStringLiteral("barcode"));
            else
                BadOption(option, QStringLiteral("barcode"));
        }
        if (!typed || !node.Expression)
            Error(Pos, QStringLiteral("у штрихкода нужны вид и значение: <!--#barcode type=ean13 value=[…]-->"));
        node.BarCode = std::move(spec);
        AddObject(std::move(node), Pos);
    }

    // Gives 1, -1 or 0 for the three known words. The 2 is not an order but stands for an unknown
    // word, and callers must test for it before storing the result.
    static int SortOrder(const QString &Value)
    {
        const QString value = Value.toLower();
        return value == u"asc" ? 1 : value == u"desc" ? -1 : value == u"none" ? 0 : 2;
    }

    void CrossTabMarker(int Begin, int End, int Pos)
    {
        static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        const QString marker = QStringLiteral("crosstab");
        auto spec = std::make_shared<TCrossTabSpec>();
        for (const TOption &option : Options(Begin, End)) {
            // For the function and the sort options the value is tested together with the key, so
            // a wrong value falls through to the last branch and is reported like an unknown key.
            const QString &key = option.Key;
            if (key == u"data") {
                // "Orders/Items" gives two names. An empty part, as in "Orders//Items", does not
                // match the name pattern and is refused.
                spec->DataSets = option.Text.split(u'/');
                for (const QString &dataSet : spec->DataSets)
                    if (!name.match(dataSet).hasMatch())
                        BadOption(option, marker);
            } else if (key == u"rows" || key == u"columns" || key == u"value")
                (key == u"rows" ? spec->Rows : key == u"columns" ? spec->Columns : spec->Value) = ValueOf(option);
            else if (key == u"function" && (option.Text == u"sum" || option.Text == u"count"))
                spec->Function = option.Text == u"sum" ? TCrossTabSpec::Sum : TCrossTabSpec::Count;
            else if ((key == u"rowsort" || key == u"columnsort") && SortOrder(option.Text) != 2)
                (key == u"rowsort" ? spec->RowOrder : spec->ColumnOrder) = SortOrder(option.Text);
            else if (key == u"rowtotals")
                spec->RowTotals = YesNo(option, marker);
            else if (key == u"columntotals")
                spec->ColumnTotals = YesNo(option, marker);
            else if (key == u"rowheader")
                spec->RowHeader = YesNo(option, marker);
            else if (key == u"format")
                spec->Format = option.Text;
            else if (key == u"corner")
                spec->Corner = option.Text;
            else if (key == u"total")
                spec->TotalCaption = option.Text;
            else if (key == u"maxwidth")
                spec->MaxCellWidth = int(Number(option, marker, 20, 2000));
            else
                BadOption(option, marker);
        }
        // Checked after the loop because options may come in any order: whether value= is required
        // depends on the function, which may be given last.
        if (spec->DataSets.isEmpty() || !spec->Rows || !spec->Columns ||
            (spec->Function == TCrossTabSpec::Sum && !spec->Value))
            Error(Pos, QStringLiteral("у перекрёстной таблицы нужны data=, rows=, columns= и (для суммы) value="));
        TReportNode node;
        node.Kind = TReportNode::nkCrossTab;
        node.CrossTab = std::move(spec);
        AddObject(std::move(node), Pos);
    }

    // "#barcode", "#crosstab" and "#outline": Begin is the position after the word, End that of "-->".
    void ObjectMarker(const QString &Word, int Pos, int Begin, int End)
    {
        // The whole stack is searched, not just its top, since the marker may stand in a condition
        // or band inside a header. Bar codes are allowed there, the other two are not.
        bool inPageText = false;
        for (const TOpen &open : FStack)
            inPageText = inPageText || open.Kind == TOpen::Header || open.Kind == TOpen::Footer;
        if (Word == u"barcode")
            BarCodeMarker(Begin, End, Pos);
        else if (inPageText)
            Error(Pos, QStringLiteral("маркер «#%1» не может стоять в колонтитуле").arg(Word));
        else if (Word == u"crosstab")
            CrossTabMarker(Begin, End, Pos);
        else {
            // An outline has no options: everything after the word is one expression, written
            // without brackets.
            const QString text = FText.mid(Begin, End - Begin).trimmed();
            if (text.isEmpty())
                Error(Pos, QStringLiteral("у маркера «#outline» нет выражения"));
            TReportNode node;
            node.Kind = TReportNode::nkOutline;
            node.Expression = Compile(text, Pos);
            AddObject(std::move(node), Pos);
        }
    }

    void ParseBody(int Begin, int End)
    {
        // inTag and quote carry over from one character to the next. They tell expressions inside
        // a tag from those in the text, and keep a ">" in a quoted attribute from ending the tag.
        bool inTag = false;
        QChar quote;
        int i = Begin;
        int literal = Begin;
        // Adds the pending text up to To. A branch that creates nodes must flush first and then
        // move literal past what it consumed, or text would be lost, doubled or out of order.
        const auto flush = [&](int To) { AddText(Current(), QStringView(FText).mid(literal, To - literal)); };
        while (i < End) {
            const QChar c = FText[i];
            // Brackets are tested first, so they work in tags and attribute values as well.
            // Bracket consumes the expression whole, so quotes inside it do not disturb the quote
            // state.
            if (c == u'[') {
                flush(i);
                i = Bracket(i, End, inTag, Current());
                literal = i;
                continue;
            }
            if (inTag) {
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == u'"' || c == u'\'')
                    quote = c;
                else if (c == u'>')
                    inTag = false;
                ++i;
                continue;
            }
            if (c == u'<' && At(i, "<!--#")) {
                flush(i);
                i = Marker(i, End);
                literal = i;
            } else if (c == u'<' && At(i, "<!--")) {
                // An ordinary comment is passed over but stays in the literal text, so brackets
                // and markers inside it have no effect. Without a close it runs to the end of the
                // body.
                const int close = int(FText.indexOf(QStringLiteral("-->"), i + 4));
                i = close < 0 || close >= End ? End : close + 3;
            } else if (c == u'<' && At(i, "<img") && i + 4 < End &&
                       (FText[i + 4].isSpace() || FText[i + 4] == u'/' || FText[i + 4] == u'>')) {
                flush(i);
                i = Picture(i, End);
                literal = i;
            } else if (c == u'<' && (At(i, "<style") || At(i, "<script"))) {
                // Style and script content is copied untouched, because "[" is common there:
                // "a[0]" in a script would otherwise be read as an expression. Without a closing
                // tag the rest of the body is copied.
                const QString closing = At(i, "<style") ? QStringLiteral("</style") : QStringLiteral("</script");
                const int close = int(FText.indexOf(closing, i, Qt::CaseInsensitive));
                const int tagEnd = close < 0 ? -1 : int(FText.indexOf(u'>', close));
                i = tagEnd < 0 || tagEnd >= End ? End : tagEnd + 1;
            } else if (c == u'<' && i + 1 < End && (FText[i + 1].isLetter() || FText[i + 1] == u'/')) {
                // Only "<" followed by a letter or "/" starts a tag, so the sign in "a < b"
                // remains text.
                inTag = true;
                ++i;
            } else
                ++i;
        }
        // The text after the last node is still pending when the loop ends.
        flush(End);
    }

    const QString &FText;
    TReportTemplate &FTarget;
    const TReportPictures &FPictures;
    std::vector<int> FLineStarts;
    std::vector<TOpen> FStack;
};

} // namespace

QPageLayout DefaultReportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

TReportTemplate::TReportTemplate() : Page(DefaultReportPageLayout()) {}

QString TReportTemplate::Where(int Line) const
{
    const QString name = FileName.isEmpty() ? QStringLiteral("без имени") : QFileInfo(FileName).fileName();
    return QStringLiteral("Шаблон «%1», строка %2: ").arg(name).arg(Line);
}

TReportTemplate TReportTemplate::FromText(const QString &Text, const QString &FileName, const TReportPictures &Pictures)
{
    TReportTemplate result;
    // Set before Run, because error messages take the file name from the target.
    result.FileName = FileName;
    TTemplateParser(Text, result, Pictures).Run();
    return result;
}

TReportTemplate TReportTemplate::FromFile(const QString &FileName, const TReportPictures &Pictures)
{
    QFile file(FileName);
    const QString shown = QFileInfo(FileName).fileName();
    if (!file.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("Шаблон «%1» не читается: %2").arg(shown, file.errorString()));
    QString text;
    if (!DecodeUtf8(file.readAll(), text))
        throw EReportError(QStringLiteral("Шаблон «%1» не в кодировке UTF-8: шаблоны прежнего формата не "
                                          "читаются")
                               .arg(shown));
    // Any UTF-8 text could be parsed as a body without markers, so an unrelated file has to be
    // refused here.
    if (!LooksLikeTemplate(text))
        throw EReportError(QStringLiteral("Файл «%1» не является шаблоном отчёта (HTML с маркерами полос)").arg(shown));
    return FromText(text, FileName, Pictures);
}

// Builds no nodes, so a template with faulty markers still gives its name. On false Name is left
// alone; true with an empty Name means a template without a name. The name is searched in the
// whole text, not only in the head.
bool TReportTemplate::ReadReportName(const QString &FileName, QString &Name)
{
    QFile file(FileName);
    QString text;
    if (!file.open(QIODevice::ReadOnly) || !DecodeUtf8(file.readAll(), text) || !LooksLikeTemplate(text))
        return false;
    Name = ReportNameOf(text);
    return true;
}
