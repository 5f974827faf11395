// Forgiving link target parser used by the HTML views to decide what a clicked link means.
#include "core/uParseUrl.h"

namespace
{

// Position of the first of Chars in Text at or after From, or Text.size() when none occurs.
qsizetype FindAny(const QString &Text, qsizetype From, QLatin1String Chars)
{
    // A From at or past the end skips the loop and gives Text.size(), so callers can use the
    // result as an end position without testing for "not found".
    for (qsizetype I = From; I < Text.size(); ++I)
        if (Chars.contains(Text[I]))
            return I;
    return Text.size();
}

QString Unquoted(const QString &Value)
{
    // The length test keeps a lone quote mark from counting as both the opening and the closing
    // one; it is returned unchanged.
    if (Value.size() >= 2 && Value.startsWith(QLatin1Char('"')) && Value.endsWith(QLatin1Char('"')))
        return Value.mid(1, Value.size() - 2);
    return Value;
}

// "a=1&b=2": at "=" the collected text becomes the pending name, at "&" a parameter is added (also with an empty
// name); at the end only a parameter with both a name and a value is added.
std::vector<TUrlParam> SplitQuery(const QString &Query)
{
    std::vector<TUrlParam> Params;
    QString Name, Running;
    for (const QChar C : Query) {
        if (C == QLatin1Char('=')) {
            // A second "=" before the next "&" replaces the pending name: "a=1=2" gives the name
            // "1" with the value "2".
            Name = Running;
            Running.clear();
        } else if (C == QLatin1Char('&')) {
            Params.push_back({Name, Unquoted(Running)});
            Name.clear();
            Running.clear();
        } else {
            Running += C;
        }
    }
    // The end is stricter than "&": "b=&a=1" keeps b with an empty value, while "a=1&b=" drops b.
    if (!Name.isEmpty() && !Running.isEmpty())
        Params.push_back({Name, Unquoted(Running)});
    return Params;
}

} // namespace

bool TParseURL::Parse(const QString &Text)
{
    const QString Work = Text.size() > 1 && Text.startsWith(QLatin1String("./")) ? Text.mid(2) : Text;
    *this = TParseURL();
    // The reset has just emptied every field, so a reused object carries nothing over; Text must
    // therefore not refer to one of this object's own strings.
    URL = Text;
    if (Work.isEmpty())
        return true;

    const qsizetype Scheme = Work.indexOf(QLatin1String("://"));
    if (Scheme >= 0) {
        Protocol = Work.left(Scheme);
        IsFile = Protocol.compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
        qsizetype Pos = Scheme + 3;
        if (!IsFile) {
            const qsizetype Slash = FindAny(Work, Pos, QLatin1String("/"));
            const qsizetype At = Work.indexOf(QLatin1Char('@'), Pos);
            if (At >= 0 && At < Slash) {
                const qsizetype Colon = Work.indexOf(QLatin1Char(':'), Pos);
                if (Colon >= 0 && Colon < At) {
                    User = Work.mid(Pos, Colon - Pos);
                    Password = Work.mid(Colon + 1, At - Colon - 1);
                } else {
                    User = Work.mid(Pos, At - Pos);
                }
                Pos = At + 1;
            }
            const qsizetype HostEnd = FindAny(Work, Pos, QLatin1String("/:"));
            Host = Work.mid(Pos, HostEnd - Pos).replace(QLatin1Char(','), QLatin1Char('.'));
            Pos = HostEnd;
            if (Pos < Work.size() && Work[Pos] == QLatin1Char(':')) {
                const qsizetype PortEnd = FindAny(Work, Pos + 1, QLatin1String("/"));
                Port = Work.mid(Pos + 1, PortEnd - Pos - 1);
                Pos = PortEnd;
            }
        }
        Path = Work.mid(Pos);
        return true;
    }
    if (Work.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        IsMailto = true;
        Protocol = QStringLiteral("mailto");
        // Path stays empty here and for scripts, so a following ParsePath only sets IsEmptyPath.
        MailAddress = Work.mid(7);
        return false;
    }
    if (Work.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive)) {
        IsJavaScript = true;
        Protocol = QStringLiteral("javascript");
        return false;
    }
    Protocol = QStringLiteral("http");
    IsRelative = true;
    Path = Work;
    return true;
}

void TParseURL::ParsePath()
{
    Directory.clear();
    Document.clear();
    Query.clear();
    Fragment.clear();
    Params.clear();
    Level = 0;
    // A path of one character, such as "/", counts as empty too; the parts cleared above then stay
    // empty.
    IsEmptyPath = Path.size() <= 1;
    if (IsEmptyPath)
        return;

    qsizetype Pos = 0;
    // Only the part before the query and fragment holds folders: a "/" in a parameter value is no folder.
    const qsizetype PathEnd = FindAny(Path, 0, QLatin1String("?#"));
    const qsizetype LastSlash = Path.left(PathEnd).lastIndexOf(QLatin1Char('/'));
    if (LastSlash >= 0) {
        while (Path.mid(Pos, 3) == QLatin1String("../")) {
            ++Level;
            Pos += 3;
        }
        // "../../a/b.htm" has Level 2 and Pos 6, and its last slash at 7 gives Directory "a". In
        // "../b.htm" the last slash belongs to the step already counted (2 < 3), so Directory
        // stays empty and Pos stays put.
        if (LastSlash >= Pos) {
            Directory = Path.mid(Pos, LastSlash - Pos);
            Pos = LastSlash + 1;
        }
    }
    const qsizetype DocumentEnd = FindAny(Path, Pos, QLatin1String("?#"));
    Document = Path.mid(Pos, DocumentEnd - Pos);
    Pos = DocumentEnd;
    if (Pos < Path.size() && Path[Pos] == QLatin1Char('?')) {
        const qsizetype QueryEnd = FindAny(Path, Pos + 1, QLatin1String("#"));
        Query = Path.mid(Pos + 1, QueryEnd - Pos - 1);
        Params = SplitQuery(Query);
        Pos = QueryEnd;
    }
    if (Pos < Path.size()) { // at "#"
        // A second "#" ends the fragment; what follows it is stored only in Path and URL.
        const qsizetype FragmentEnd = FindAny(Path, Pos + 1, QLatin1String("#"));
        Fragment = Path.mid(Pos + 1, FragmentEnd - Pos - 1);
    }
}

QString TParseURL::GetParam(const QString &Name) const
{
    // A parameter with an empty value and a missing one look the same to the caller.
    for (const TUrlParam &Param : Params)
        if (Param.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return Param.Value;
    return {};
}

std::unique_ptr<TParseURL> ParseURL(const QString &Text)
{
    auto Result = std::make_unique<TParseURL>();
    // Parse must run first, since ParsePath reads the Path it sets. Its result can be dropped
    // because the link kind is also in the IsMailto and IsJavaScript flags.
    Result->Parse(Text);
    Result->ParsePath();
    return Result;
}
