// Tests of the link target parser: address parts, path steps, query parameters and odd targets.
#include "core/uParseUrl.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace
{

// One row of the address table: the text to parse, what Parse returns for it, and the fields
// expected once ParsePath has run as well. Level is the number of leading "../" steps, which do
// not appear in Directory.
struct Case {
    QString Text;
    bool Result;
    QString Protocol, User, Password, Host, Port, Path;
    int Level;
    QString Directory, Document, Query, Fragment;
};

TEST(ParseURL, SplitsAddressAndPath)
{
    // Some rows pin down less obvious rules. Commas in the host become dots. An "@" after the
    // first slash of the path belongs to the path and not to a user name. Slashes inside the query
    // do not split the path. A leading "./" is dropped from Path, while "../" stays there and is
    // counted in Level. A second "#" ends the fragment, so "#one#two" gives "one".
    const Case Cases[] = {
        {"http://user:pw@www,example,com:8080/dir/sub/page.php?route=product&id=5#top", true, "http", "user", "pw",
         "www.example.com", "8080", "/dir/sub/page.php?route=product&id=5#top", 0, "/dir/sub", "page.php",
         "route=product&id=5", "top"},
        {"HTTPS://host/", true, "HTTPS", "", "", "host", "", "/", 0, "", "", "", ""},
        {"https://admin@host/a.png", true, "https", "admin", "", "host", "", "/a.png", 0, "", "a.png", "", ""},
        {"http://host/path@x/y", true, "http", "", "", "host", "", "/path@x/y", 0, "/path@x", "y", "", ""},
        {"http://host:81", true, "http", "", "", "host", "81", "", 0, "", "", "", ""},
        {"http://h/a.php?u=http://x/y/z.png", true, "http", "", "", "h", "", "/a.php?u=http://x/y/z.png", 0, "",
         "a.php", "u=http://x/y/z.png", ""},
        {"FILE://C:/Data/pic.jpg", true, "FILE", "", "", "", "", "C:/Data/pic.jpg", 0, "C:/Data", "pic.jpg", "", ""},
        {"../../img/a.png?w=1", true, "http", "", "", "", "", "../../img/a.png?w=1", 2, "img", "a.png", "w=1", ""},
        {"./page.html#one#two", true, "http", "", "", "", "", "page.html#one#two", 0, "", "page.html", "", "one"},
        {"../a.png", true, "http", "", "", "", "", "../a.png", 1, "", "a.png", "", ""},
        {"?route=download&id=7", true, "http", "", "", "", "", "?route=download&id=7", 0, "", "", "route=download&id=7",
         ""},
        {"/", true, "http", "", "", "", "", "/", 0, "", "", "", ""},
        {"", true, "", "", "", "", "", "", 0, "", "", "", ""},
        {"MailTo:shop@example.com", false, "mailto", "", "", "", "", "", 0, "", "", "", ""},
        {"javascript:void(0)", false, "javascript", "", "", "", "", "", 0, "", "", "", ""},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Text.toStdString());
        TParseURL Url;
        EXPECT_EQ(Url.Parse(C.Text), C.Result);
        // Parse fills the address fields and Path, and ParsePath then splits Path further. It is
        // called after a false result too, where the path fields must stay empty.
        Url.ParsePath();
        EXPECT_EQ(Url.URL, C.Text);
        EXPECT_EQ(Url.Protocol, C.Protocol);
        EXPECT_EQ(Url.User, C.User);
        EXPECT_EQ(Url.Password, C.Password);
        EXPECT_EQ(Url.Host, C.Host);
        EXPECT_EQ(Url.Port, C.Port);
        EXPECT_EQ(Url.Path, C.Path);
        EXPECT_EQ(Url.Level, C.Level);
        EXPECT_EQ(Url.Directory, C.Directory);
        EXPECT_EQ(Url.Document, C.Document);
        EXPECT_EQ(Url.Query, C.Query);
        EXPECT_EQ(Url.Fragment, C.Fragment);
    }
}

TEST(ParseURL, Flags)
{
    struct FlagCase {
        QString Text;
        bool Mailto, Script, Relative, File, EmptyPath;
    } Cases[] = {
        {"mailto:a@b.ru", true, false, false, false, true},
        {"JavaScript:go()", false, true, false, false, true},
        {"img/a.png", false, false, true, false, false},
        {"file:///tmp/a.txt", false, false, false, true, false},
        {"http://h/x", false, false, false, false, false},
        {"/", false, false, true, false, true},
        {"a", false, false, true, false, true},
        {"http://h", false, false, false, false, true},
    };
    for (const FlagCase &C : Cases) {
        SCOPED_TRACE(C.Text.toStdString());
        const auto Url = ParseURL(C.Text);
        EXPECT_EQ(Url->IsMailto, C.Mailto);
        EXPECT_EQ(Url->IsJavaScript, C.Script);
        EXPECT_EQ(Url->IsRelative, C.Relative);
        EXPECT_EQ(Url->IsFile, C.File);
        EXPECT_EQ(Url->IsEmptyPath, C.EmptyPath);
    }
    // The address is everything after the colon; a query part is not cut off.
    EXPECT_EQ(ParseURL("mailto:shop@example.com?subject=1")->MailAddress, "shop@example.com?subject=1");
}

TEST(ParseURL, QueryParameters)
{
    using Params = std::vector<std::pair<QString, QString>>;
    // A name with an empty value is dropped, as "b=" shows, but an empty piece between two "&"
    // gives an empty pair. A piece without "=" becomes a value without a name. Quotes are removed
    // only as a pair, so a lone one stays.
    struct QueryCase {
        QString Query;
        Params Expected;
    } Cases[] = {
        {"a=1&b=", {{"a", "1"}}},
        {"a=1&&b=2", {{"a", "1"}, {"", ""}, {"b", "2"}}},
        {"name=\"quoted value\"&x=\"", {{"name", "quoted value"}, {"x", "\""}}},
        {"flag&k=v", {{"", "flag"}, {"k", "v"}}},
        {"k=Привет", {{"k", "Привет"}}},
        {"=", {}},
    };
    for (const QueryCase &C : Cases) {
        SCOPED_TRACE(C.Query.toStdString());
        const auto Url = ParseURL("page?" + C.Query);
        Params Got;
        for (const TUrlParam &P : Url->Params)
            Got.emplace_back(P.Name, P.Value);
        EXPECT_EQ(Got, C.Expected);
    }
    // Names are compared without regard to case and the first match wins, so "id" finds "ID=5" and
    // not "id=6". The value keeps its own case, and an absent name gives an empty string.
    const auto Url = ParseURL("?route=Download&ID=5&id=6");
    EXPECT_EQ(Url->GetParam("id"), "5");
    EXPECT_EQ(Url->GetParam("ROUTE"), "Download");
    EXPECT_EQ(Url->GetParam("missing"), "");
}

TEST(ParseURL, ReparsingStartsAfresh)
{
    TParseURL Url;
    Url.Parse("http://u:p@h:1/a/b.png?x=1#f");
    Url.ParsePath();
    // The same object is used again on a target that has no user, host, port, query or fragment.
    // Whatever Parse failed to clear would still hold a value from the first address.
    Url.Parse("c.png");
    Url.ParsePath();
    EXPECT_EQ(Url.User, "");
    EXPECT_EQ(Url.Host, "");
    EXPECT_EQ(Url.Port, "");
    EXPECT_TRUE(Url.Params.empty());
    EXPECT_EQ(Url.Document, "c.png");
    EXPECT_EQ(Url.Fragment, "");
}

TEST(ParseURL, RandomTextNeverFails)
{
    // Characters are drawn one at a time, so the words here only make their letters, colons and
    // slashes more frequent among the separators.
    const QString Alphabet = "ab:/@?#&=\".,%..mailto:file://";
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator Random(7);
    for (int Round = 0; Round < 3000; ++Round) {
        QString Text;
        // The upper bound is exclusive, so lengths run from 0 to 23. Counting down draws the
        // length once; in the loop condition it would be drawn anew at each step.
        for (int I = Random.bounded(0, 24); I > 0; --I)
            Text += Alphabet[Random.bounded(static_cast<int>(Alphabet.size()))];
        // An exception here would fail the test. Beyond that, only the unchanged source text is
        // checked, as random input has no known parts to compare.
        const auto Url = ParseURL(Text);
        EXPECT_EQ(Url->URL, Text);
    }
}

} // namespace
