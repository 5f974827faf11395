// Tests of the picture list parser: entries, quoting, digests and damaged lists.
#include "core/FilesUpdatePro.h"

#include "platform/uExceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestFiles.h"

namespace
{

// Checks how a picture list in one string becomes items of name and digest, and which of its names
// may be used in the picture folder. Entries are split at semicolons and blanks, and a bar
// separates the name from 32 hex digits. A damaged digest does not cost the entry: the name stays
// and the digest becomes sixteen zero bytes.
const char DigestA[] = "0123456789abcdef0123456789ABCDEF";
const QByteArray ZeroDigest(16, '\0');

struct Expected {
    QString Name;
    QByteArray Digest;
};

TEST(FilesUpdatePro, ParsesPictureLists)
{
    const QByteArray A = QByteArray::fromHex(DigestA);
    // Quotes keep blanks and semicolons inside a name, a doubled quote stands for one, and an
    // unclosed quote runs to the end of the text. An entry without a name is dropped even if it
    // has a digest; 31 digits, or 32 with xx behind them, count as no digest.
    struct Case {
        QString Text;
        std::vector<Expected> Items;
    } Cases[] = {
        {QString("1001.jpg|%1;1001.1.jpg|%1").arg(DigestA), {{"1001.jpg", A}, {"1001.1.jpg", A}}},
        {QString("a.jpg|%1;b.jpg|%2").arg(DigestA, QString(DigestA).left(31)), {{"a.jpg", A}, {"b.jpg", ZeroDigest}}},
        {"plain.png", {{"plain.png", ZeroDigest}}},
        {QString("a.jpg|%1 b.jpg").arg(DigestA), {{"a.jpg", A}, {"b.jpg", ZeroDigest}}},
        {QString("\"my picture;1.jpg|%1\";x.jpg").arg(DigestA), {{"my picture;1.jpg", A}, {"x.jpg", ZeroDigest}}},
        {"\"say \"\"hi\"\".jpg\"", {{"say \"hi\".jpg", ZeroDigest}}},
        {QString(" ; ;|%1;;  c.jpg ; ").arg(DigestA), {{"c.jpg", ZeroDigest}}},
        {QString("d.jpg|%1xx").arg(DigestA), {{"d.jpg", ZeroDigest}}},
        {"e.jpg|zz23456789abcdef0123456789abcdef", {{"e.jpg", ZeroDigest}}},
        {"f.jpg|a|b", {{"f.jpg", ZeroDigest}}},
        {"\"unterminated;g.jpg", {{"unterminated;g.jpg", ZeroDigest}}},
        {"", {}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Text.toStdString());
        TFilesUpdatePro List;
        List.LoadFromString(C.Text);
        // Fatal, because the loop below indexes the expected items by the parsed count.
        ASSERT_EQ(List.Count(), static_cast<int>(C.Items.size()));
        for (int I = 0; I < List.Count(); ++I) {
            EXPECT_EQ(List.GetItem(I).Name, C.Items[I].Name);
            EXPECT_EQ(List.GetItem(I).Digest.toHex(), C.Items[I].Digest.toHex());
        }
    }
}

TEST(FilesUpdatePro, AppendsAndChecksIndexes)
{
    TFilesUpdatePro List;
    List.LoadFromString("a.jpg");
    // A second load adds to the list instead of replacing it, so the valid indexes are now 0 to 2.
    List.LoadFromString("b.jpg;c.jpg");
    ASSERT_EQ(List.Count(), 3);
    EXPECT_EQ(List.GetItem(2).Name, "c.jpg");
    EXPECT_THROW(List.GetItem(3), EListError);
    EXPECT_THROW(List.GetItem(-1), EListError);
}

// Only plain file names of a list lead into the picture folder; names with a folder part never do.
TEST(FilesUpdatePro, PictureNamesStayInTheFolder)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(WriteFile(Dir.filePath("b.jpg"), "x"));
    const QString List = "a.jpg;../up.jpg;/etc/passwd;sub/c.jpg;..\\w.jpg;.;..;b.jpg";
    // The backslash counts as a folder separator on every platform, and . and .. are dropped as
    // well. With true as the last argument a.jpg also goes, since only b.jpg exists on disk.
    EXPECT_EQ(PictureListNames(List, Dir.path(), false), QStringList({"a.jpg", "b.jpg"}));
    EXPECT_EQ(PictureListNames(List, Dir.path(), true), QStringList({"b.jpg"}));
    EXPECT_TRUE(PictureListNames(QString(), Dir.path(), false).isEmpty());
}

} // namespace
