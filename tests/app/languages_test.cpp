// The interface language beyond the program's own windows: Qt's standard texts follow it (Russian by default), and
// the texts the program writes itself (message titles, the loading text, the value filter's entries, the connection
// error) come from the translation.
#include "TestFiles.h"
#include "controls/uLoadingPanel.h"
#include "controls/udialoghtml.h"
#include "core/uAppEnv.h"
#include "core/uQtTranslation.h"
#include "core/uServerExchange.h"
#include "core/uVTGridFilterValues.h"
#include "core/ulanglist.h"
#include "core/uresourcestring.h"
#include "core/uveltranslator.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

const QString EnglishFile = QStringLiteral(CATALOG_SOURCE_DIR "/languages/lang.en.po");

class Languages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(QtTranslationsDir() + "/qtbase_ru.qm"))
            << "Qt's Russian translation is missing: scripts/setup.sh installs qt6-translations-l10n";
        ASSERT_TRUE(App.isValid());
        ASSERT_TRUE(WriteFile(App.path() + "/languages/lang.en.po", ReadFile(EnglishFile)));
        InitAppEnv(App.path());
    }
    void TearDown() override
    {
        ResetTranslation();
        ResetAppLangList();
        InstallQtTranslation(QString());
    }

    // The texts of the Cancel buttons of a button box and of a message box made now.
    static QStringList CancelTexts()
    {
        QDialogButtonBox Box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QMessageBox Message(QMessageBox::Question, "t", "x", QMessageBox::Yes | QMessageBox::Cancel);
        return {Box.button(QDialogButtonBox::Cancel)->text(), Message.button(QMessageBox::Cancel)->text()};
    }

    // The title of the message box that MsgError shows (with CATALOG_SCREENSHOTS, a picture of it as Shot).
    static QString ErrorTitle(const QString &Shot = QString())
    {
        QString Title;
        QTimer Closer;
        QObject::connect(&Closer, &QTimer::timeout, [&] {
            if (auto *Dialog = qobject_cast<TfDialogHtml *>(QApplication::activeModalWidget())) {
                Title = Dialog->windowTitle();
                if (!Shot.isEmpty())
                    SaveScreenshot(*Dialog, Shot);
                Dialog->done(mrOK);
            }
        });
        Closer.start(10);
        MsgError(sconnectionfailed.Text() + "<br>Connection refused");
        return Title;
    }

    QTemporaryDir App;
};

TEST_F(Languages, QtsStandardButtonsFollowTheLanguageRussianByDefault)
{
    EXPECT_EQ(AppLangList().Current(), "ru");
    EXPECT_EQ(CancelTexts(), QStringList({"Отмена", "Отмена"}));
    ErrorTitle("message_ru");
    ASSERT_TRUE(SetAppLanguage("en"));
    EXPECT_EQ(CancelTexts(), QStringList({"Cancel", "Cancel"}));
    ErrorTitle("message_en");
    SetAppLanguage("ru");
    EXPECT_EQ(CancelTexts(), QStringList({"Отмена", "Отмена"}));
}

TEST_F(Languages, TheProgramsOwnTextsComeFromTheTranslation)
{
    const struct {
        QString (*Text)();
        const char *Russian;
        const char *English;
    } Cases[] = {
        {[] { return ErrorTitle(); }, "Ошибка", "Error"},
        {[] { return TLoadingPanel::LoadingText(); }, "Загрузка", "Loading"},
        {[] { return TVTGridFilterValues::EmptyValueText(); }, "(Пустые)", "(Blanks)"},
        {[] { return TVTGridFilterValues::SelectAllText(); }, "(Выделить все)", "(Select all)"},
        {[] { return ConnectionFailedText(); }, "Ошибка соединения с сервером. ", "Could not connect to the server. "},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(Case.Text(), Case.Russian);
    ASSERT_TRUE(SetAppLanguage("en"));
    for (const auto &Case : Cases)
        EXPECT_EQ(Case.Text(), Case.English);
}

} // namespace
