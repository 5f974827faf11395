// Report parameter files: reading and writing the first profile, the encoding declaration of older files, damaged
// files, nesting and size bounds, and where a template's parameter file lies.
#include "TestFiles.h"
#include "TestPrint.h"
#include "core/uAppEnv.h"
#include "extensions/uProfileXML.h"
#include "platform/uExceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

TEST(ProfileXML, WrittenValuesComeBackFromTheFile)
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so saving has to create it.
    const QString file = dir.filePath(QStringLiteral("sub/price.rpt.ini"));
    TProfileXML profile;
    profile.WriteValue(QStringLiteral("sort-field"), QStringLiteral("FNAME")); // no current profile: nothing
    // Returns the number of profiles, not an index, and selects nothing: the new profile is made
    // current by SetCurrent(0).
    EXPECT_EQ(profile.AddProfile(QString(), QString()), 1);
    profile.SetCurrent(0);
    profile.WriteValue(QStringLiteral("sort-field"), QStringLiteral("FNAME"));
    profile.WriteValue(QStringLiteral("sort-field"), QStringLiteral("FMODEL")); // replaces the text
    // An XML reader turns a plain CR LF into LF, so the check after loading shows that the CR is
    // written in a way that survives.
    profile.WriteValue(QStringLiteral("category-list"), QStringLiteral("12\r\n^5\r\n"));
    // With true as the last argument the value belongs to "title" and "mode", the attributes of
    // ProfItem, and not to a child element. Reading needs the same flag.
    profile.WriteValue(QStringLiteral("title"), QStringLiteral("Основной"), true);
    profile.SaveToFile(file);

    TProfileXML read;
    read.LoadFromFile(file);
    // Loading selects no profile. Until SetCurrent() is called each read gives its default, even
    // for a value that is in the file.
    EXPECT_EQ(read.Current(), -1);
    EXPECT_EQ(read.ReadValue(QStringLiteral("sort-field"), QStringLiteral("FNUMBER")), "FNUMBER");
    read.SetCurrent(0);
    EXPECT_EQ(read.Count(), 1);
    EXPECT_EQ(read.ReadValue(QStringLiteral("sort-field"), QStringLiteral("FNUMBER")), "FMODEL");
    EXPECT_EQ(read.ReadValue(QStringLiteral("category-list"), QString()), "12\r\n^5\r\n");
    EXPECT_EQ(read.ReadValue(QStringLiteral("title"), QString(), true), "Основной");
    EXPECT_EQ(read.ReadValue(QStringLiteral("mode"), QStringLiteral("нет"), true), "нет"); // empty: the default
    EXPECT_EQ(read.ReadValue(QStringLiteral("missing"), QStringLiteral("x")), "x");
    const QByteArray bytes = read.ToBytes();
    // The field was written twice, so a single element shows that the second write replaced the
    // first.
    EXPECT_EQ(bytes.count("<sort-field>"), 1);
}

// A file whose root is no profile list is written back as one that loads again, with the values written.
TEST(ProfileXML, FileWithAnotherRootIsSavedAsAProfileListThatLoadsAgain)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("price.rpt.ini"));
    // One text has a ProfItem under a foreign root, the other has it as the root. Neither counts
    // as a profile, because profiles are looked for only under a profile list.
    for (const QString &text : {QStringLiteral("<?xml version=\"1.0\"?>\n<Settings><ProfItem title=\"x\"/></Settings>"),
                                QStringLiteral("<ProfItem><sort-field>FNAME</sort-field></ProfItem>")}) {
        TProfileXML profile;
        profile.LoadFromString(text);
        EXPECT_EQ(profile.Count(), 0);
        profile.AddProfile(QString(), QString());
        profile.SetCurrent(0);
        profile.WriteValue(QStringLiteral("sort-field"), QStringLiteral("FMODEL"));
        profile.SaveToFile(file);

        TProfileXML read;
        // A document with two root elements would fail to load here, so this shows that the saved
        // file has just one.
        EXPECT_NO_THROW(read.LoadFromFile(file)) << text.toStdString();
        read.SetCurrent(0);
        EXPECT_EQ(read.Count(), 1);
        EXPECT_EQ(read.ReadValue(QStringLiteral("sort-field"), QString()), "FMODEL");
    }
}

TEST(ProfileXML, OlderFilesDeclaringWindows1251AreReadAsUtf8)
{
    TProfileXML profile;
    // The text is already decoded when it gets here, so the encoding it declares must not be
    // applied to it.
    profile.LoadFromString(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<ProfilesList><ProfItem "
                                          "title=\"\" mode=\"\"><sort-field>FNAME</sort-field><category-list>3\r\n"
                                          "</category-list></ProfItem></ProfilesList>"));
    profile.SetCurrent(0);
    EXPECT_EQ(profile.ReadValue(QStringLiteral("sort-field"), QString()), "FNAME");
}

TEST(ProfileXML, DamagedTextRaisesAndLeavesAnEmptyDocument)
{
    TProfileXML profile;
    profile.AddProfile(QString(), QString());
    // An unclosed element, text that is no XML, and no text at all.
    for (const char *text : {"<ProfilesList><ProfItem>", "not xml at all", ""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(profile.LoadFromString(QString::fromUtf8(text)), EFormatError);
        EXPECT_EQ(profile.Count(), 0);
        EXPECT_EQ(profile.Current(), -1);
        // Besides showing that the object is still usable, this gives the next round a profile to
        // lose, so that its count of 0 proves something.
        EXPECT_EQ(profile.AddProfile(QString(), QString()), 1);
    }
    // Another root element is kept, and a "ProfilesList" root is added for the profiles.
    profile.LoadFromString(QStringLiteral("<Other/>"));
    EXPECT_EQ(profile.Count(), 0);
    EXPECT_EQ(profile.AddProfile(QString(), QString()), 1);
}

// Qt's DOM reader took minutes over a file nested two hundred thousand levels deep: the depth is bounded before the
// document is built, and so is the size of a file.
TEST(ProfileXML, NestingAndFileSizeAreBoundedBeforeTheDocumentIsBuilt)
{
    // The root is level 1: a depth of 32 is the root with 31 nested elements inside it.
    const auto nested = [](int depth) {
        return QStringLiteral("<ProfilesList>") + QStringLiteral("<a>").repeated(depth - 1) +
               QStringLiteral("</a>").repeated(depth - 1) + QStringLiteral("</ProfilesList>");
    };
    const struct {
        // 32 is the last depth accepted and 33 the first refused; 200000 shows that a huge depth
        // is refused the same way.
        int Depth;
        bool Read;
    } depths[] = {{32, true}, {33, false}, {200000, false}};
    for (const auto &c : depths) {
        SCOPED_TRACE(c.Depth);
        TProfileXML profile;
        if (c.Read) {
            EXPECT_NO_THROW(profile.LoadFromString(nested(c.Depth)));
            continue;
        }
        // Added so that the count of 0 after the refusal shows the old content was dropped.
        profile.AddProfile(QString(), QString());
        EXPECT_THROW(profile.LoadFromString(nested(c.Depth)), EFormatError);
        EXPECT_EQ(profile.Count(), 0);
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("price.rpt.ini"));
    const QByteArray head = "<ProfilesList><ProfItem title=\"\" mode=\"\"><sort-field>FNAME</sort-field></ProfItem>";
    const QByteArray tail = "</ProfilesList>";
    // 4 MiB, that is 4194304 bytes: a file of just this size is read, and one of 4194305 bytes is
    // refused.
    const qsizetype limit = 4 * 1024 * 1024;
    for (const qsizetype size : {limit, limit + 1}) {
        SCOPED_TRACE(size);
        // Blanks between the profile and the closing tag bring the file to the exact size. They
        // leave the XML valid, so only the size can be the reason for a refusal.
        ASSERT_TRUE(WriteFile(file, head + QByteArray(size - head.size() - tail.size(), ' ') + tail));
        TProfileXML profile;
        if (size > limit) {
            EXPECT_THROW(profile.LoadFromFile(file), EFormatError);
            continue;
        }
        profile.LoadFromFile(file);
        profile.SetCurrent(0);
        EXPECT_EQ(profile.ReadValue(QStringLiteral("sort-field"), QString()), "FNAME");
    }
}

TEST(ProfileXML, ExternalEntitiesAreNotRead)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("SECRET");
    file.close();
    TProfileXML profile;
    try {
        // The entity names a real file that can be read, so its text would turn up in the field if
        // the reader followed the reference.
        profile.LoadFromString(QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY e SYSTEM \"file://%1\">]>"
                                              "<ProfilesList><ProfItem><sort-field>&e;</sort-field></ProfItem>"
                                              "</ProfilesList>")
                                   .arg(secret));
    } catch (const EFormatError &) {
        return; // refused outright is fine too
    }
    profile.SetCurrent(0);
    EXPECT_FALSE(profile.ReadValue(QStringLiteral("sort-field"), QString()).contains(u"SECRET"));
}

TEST(ProfileXML, ParameterFileOfATemplate)
{
    QTemporaryDir dir;
    InitAppEnv(dir.path());
    const struct {
        const char *Template, *File;
    } cases[] = {
        {"catalog/price.fr3", "price.rpt.ini"},
        {"catalog/pictures.v2.fr3", "pictures.v2.rpt.ini"},
        {"catalog/sub/price.fr3", "sub/price.rpt.ini"}, // apart from catalog/price.fr3
        {"catalog/noext", "noext.rpt.ini"},
    };
    // The leading "catalog/" goes, deeper folders stay, and only the last extension is replaced:
    // "pictures.v2.fr3" keeps its ".v2". A name without an extension just gets the ending added.
    for (const auto &c : cases)
        EXPECT_EQ(ReportParamsFileName(QString::fromUtf8(c.Template)), UserIniDir + QString::fromUtf8(c.File));
}

} // namespace
