// The named resource store: lookups ignore ASCII letter case only, types are kept apart, a new registration replaces.
#include "platform/uNamedResources.h"

#include <gtest/gtest.h>

namespace
{

TEST(NamedResources, FindsByNameWithoutAsciiCaseAndByType)
{
    // The store outlives a single test, so it is emptied before the first registration and again
    // near the end; leftovers would distort the misses expected below.
    ClearNamedResources();
    RegisterNamedResource("news-link", "PNG", "link");
    RegisterNamedResource("NEWS-DATE", "PNG", "date");
    RegisterNamedResource("news-date", "BMP", "bitmap");
    RegisterNamedResource("ёлка", "PNG", "tree");
    // The type keeps NEWS-DATE apart: PNG gives "date", BMP gives "bitmap". The longer
    // news-date-red misses because a whole name must match, and ЁЛКА misses because only ASCII
    // letters are folded.
    const struct {
        const char *Name, *Type;
        bool Found;
        const char *Data;
    } Cases[] = {
        {"NEWS-LINK", "PNG", true, "link"},   {"News-Link", "png", true, "link"},  {"news-date", "PNG", true, "date"},
        {"NEWS-DATE", "BMP", true, "bitmap"}, {"news-date-red", "PNG", false, ""}, {"news-link", "JPG", false, ""},
        {"ёлка", "PNG", true, "tree"},        {"ЁЛКА", "PNG", false, ""},
    };
    for (const auto &Case : Cases) {
        // The marker text proves that a failed lookup leaves the caller's buffer alone.
        QByteArray Data = "untouched";
        EXPECT_EQ(FindNamedResource(QString::fromUtf8(Case.Name), Case.Type, Data), Case.Found) << Case.Name;
        EXPECT_EQ(Data, Case.Found ? QByteArray(Case.Data) : QByteArray("untouched")) << Case.Name;
    }
    // Differs from the first name only in case, so it must overwrite that entry.
    RegisterNamedResource("News-Link", "PNG", "newer");
    QByteArray Data;
    ASSERT_TRUE(FindNamedResource("news-link", "PNG", Data));
    EXPECT_EQ(Data, "newer");
    ClearNamedResources();
    EXPECT_FALSE(FindNamedResource("news-link", "PNG", Data));
}

} // namespace
