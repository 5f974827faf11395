// Outside texts in Qt's own labels, tooltips and message boxes: markup in them names no file Qt would read, and the
// text is shown as it came.
#include "controls/qtplaintext.h"

#include "support/watchedfiles.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace
{

TEST(QtPlainText, MarkupFromOutsideNamesNothingToLoadAndShowsAsItCame)
{
    QTemporaryDir Local;
    ASSERT_TRUE(Local.isValid());
    const QString Dir = Local.path() + "/";
    for (const QString &Name : {"picture.png", "style.css"}) {
        QFile File(Dir + Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("x");
    }
    WatchedFiles Watch(Dir);
    ASSERT_TRUE(Watch.Valid());
    const QString Texts[] = {
        "<img src=\"" + Dir + "picture.png\">Товар",
        "<b>Шуруп</b><link rel=\"stylesheet\" href=\"" + Dir + "style.css\">",
        "<style>@import url(\"" + Dir + "style.css\");</style>\nвторая строка",
        "<p>" + Dir + "picture.png</p>",
    };
    for (const QString &Text : Texts) {
        ASSERT_TRUE(Qt::mightBeRichText(Text)) << Text.toStdString();
        QLabel Label(QtPlainText(Text));
        Label.grab();
        QTextDocument Shown;
        Shown.setHtml(QtPlainText(Text));
        EXPECT_EQ(Shown.toPlainText(), Text);
    }
    const QStringList Touched = Watch.Touched();
    EXPECT_TRUE(Touched.isEmpty()) << Touched.join(' ').toStdString();

    // Texts Qt shows as plain text anyway are left as they are.
    for (const QString &Text : {QString("Болт М6 < 10 мм"), QString("a & b\nвторая строка"), QString()})
        EXPECT_EQ(QtPlainText(Text), Text);
}

} // namespace
