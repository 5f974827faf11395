// Whole-file writes: a file is replaced only by a complete new one; a write the disk cannot take (a file size limit
// stands for a full disk) keeps the old file, says why, and leaves no temporary file behind.
#include "platform/uFileSave.h"

#include "TestFiles.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

QStringList Entries(const QTemporaryDir &Dir)
{
    return QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

struct TCutCase {
    const char *Name;
    rlim_t Limit;
    qsizetype Size;
    bool Written;
};

// Sizes below Qt's write buffer (16 KiB) reach the disk only when the file is put in place; larger ones at once.
const TCutCase CutCases[] = {
    {"buffered, past the limit", 8192, 12600, false},
    {"buffered, exactly on the limit", 8192, 8192, true},
    {"buffered, one byte past the limit", 8192, 8193, false},
    {"larger than the buffer, past the limit", 65536, 70000, false},
};

TEST(FileSave, AWriteTheDiskCannotTakeKeepsTheOldFile)
{
    const QByteArray Old = QByteArray("old settings\n").repeated(1000);
    for (const TCutCase &Case : CutCases) {
        QTemporaryDir Dir;
        const QString File = Dir.filePath("catalog.ini");
        ASSERT_TRUE(WriteFile(File, Old));
        const QByteArray New(Case.Size, 'n');
        QString Error;
        bool Written = false;
        {
            TFileSizeLimit Limit(Case.Limit);
            ASSERT_TRUE(Limit.Set());
            Written = WriteFileAtomically(File, New, &Error);
        }
        EXPECT_EQ(Written, Case.Written) << Case.Name;
        EXPECT_EQ(ReadFile(File), Case.Written ? New : Old) << Case.Name;
        EXPECT_EQ(Error.isEmpty(), Case.Written) << Case.Name << ": " << Error.toStdString();
        EXPECT_EQ(Entries(Dir), QStringList{"catalog.ini"}) << Case.Name;
    }
}

TEST(FileSave, ASaveFileCutShortAtItsLastFlushIsCancelled)
{
    QTemporaryDir Dir;
    const QString File = Dir.filePath("export.csv");
    ASSERT_TRUE(WriteFile(File, "old"));
    QSaveFile Save(File);
    ASSERT_TRUE(Save.open(QIODevice::WriteOnly));
    // Taken into Qt's buffer in full: the write itself cannot fail.
    ASSERT_EQ(Save.write(QByteArray(5000, 'x')), 5000);
    QString Error;
    {
        TFileSizeLimit Limit(4096);
        ASSERT_TRUE(Limit.Set());
        EXPECT_FALSE(CommitSaveFile(Save, &Error));
    }
    EXPECT_FALSE(Error.isEmpty());
    EXPECT_EQ(ReadFile(File), "old");
    EXPECT_EQ(Entries(Dir), QStringList{"export.csv"});
}

} // namespace
