// Tests of the settings registry: each key declared once and named nowhere else, defaults within their bounds,
// stored values outside the bounds read as the bound, and the keys built at run time.
#include "core/uAppEnv.h"
#include "core/uIniFile.h"
#include "core/uSettingsKeys.h"

#include <QDirIterator>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestFiles.h"

namespace
{

QString Where(const TSettingKey &Key)
{
    return QString::fromLatin1("%1 [%2] %3").arg(Key.File, Key.Section, Key.Name);
}

} // namespace

TEST(SettingsKeys, EachKeyIsDeclaredOnceWithItsDefaultWithinItsBounds)
{
    QSet<QString> seen;
    for (const TSettingKey *Key : DeclaredSettings()) {
        // The settings file finds sections and keys without regard to case, so case does not make a key new.
        const QString id = Where(*Key).toLower();
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.insert(id);
        EXPECT_LE(Key->Min, Key->Max) << id.toStdString();
        EXPECT_EQ(Key->Bounded(Key->Default), Key->Default) << id.toStdString();
        EXPECT_STRNE(Key->Meaning, "") << id.toStdString();
        if (Key->Type == TSettingType::Text)
            EXPECT_TRUE(Key->Min == INT_MIN && Key->Max == INT_MAX) << id.toStdString();
    }
}

// A key path written as a text literal in the program's code elsewhere would be a second declaration that the registry
// does not see.
TEST(SettingsKeys, KeyPathsAreSpelledOnlyInTheRegistry)
{
    QStringList literals;
    for (const TSettingKey *Key : DeclaredSettings())
        if (QString::fromLatin1(Key->Name).contains(u'/'))
            literals << u'"' + QString::fromLatin1(Key->Name) + u'"';
    ASSERT_FALSE(literals.isEmpty());
    QDirIterator files(QStringLiteral(CATALOG_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (file.endsWith(QLatin1String("/core/uSettingsKeys.h")))
            continue;
        for (const QString &line : QString::fromUtf8(ReadFile(file)).split(u'\n')) {
            if (line.trimmed().startsWith(QLatin1String("//")))
                continue; // a comment may name the key it speaks of
            for (const QString &literal : literals)
                EXPECT_FALSE(line.contains(literal)) << file.toStdString() << " spells " << literal.toStdString();
        }
    }
}

TEST(SettingsKeys, StoredValuesOutsideTheBoundsReadAsTheBound)
{
    QTemporaryDir dir;
    TIniFile file(dir.filePath("catalog.ini"));
    struct TCase {
        const TSettingKey &Key;
        const char *Stored; // nullptr: missing
        int Read;
    };
    const TCase cases[] = {
        {Settings::UpdateInterval, nullptr, 15},   {Settings::UpdateInterval, "abc", 15},
        {Settings::UpdateInterval, "4", 5},        {Settings::UpdateInterval, "5", 5},
        {Settings::UpdateInterval, "60", 60},      {Settings::UpdateInterval, "61", 60},
        {Settings::UpdateInterval, "-3", 5},       {Settings::PackageMaxFileMb, nullptr, 64},
        {Settings::PackageMaxFileMb, "0", 0},      {Settings::PackageMaxFileMb, "-1", 0},
        {Settings::SelectedCategory, nullptr, -1}, {Settings::SelectedCategory, "-7", -7},
    };
    for (const TCase &c : cases) {
        if (c.Stored)
            file.WriteString("config", c.Key.Name, c.Stored);
        else
            file.DeleteKey("config", c.Key.Name);
        EXPECT_EQ(ReadSetting(file, c.Key), c.Read) << c.Key.Name << " = " << (c.Stored ? c.Stored : "(missing)");
    }
}

TEST(SettingsKeys, WrittenValuesAreKeptWithinTheBoundsAndInTheKeysSection)
{
    QTemporaryDir dir;
    TIniFile file(dir.filePath("reports.ini"));
    WriteSetting(file, Settings::UpdateInterval, 61);
    EXPECT_EQ(file.ReadString("config", "update/interval", {}), "60");
    WriteSetting(file, Settings::PreviewWidth, 640);
    WriteSettingText(file, Settings::PreviewZoom, "1.5");
    EXPECT_EQ(file.ReadInteger("Preview", "Width", 0), 640);
    EXPECT_EQ(file.ReadString("Preview", "Zoom", {}), "1.5");
    EXPECT_EQ(ReadSettingText(file, Settings::PreviewPdfFolder, "/home"), "/home");
}

TEST(SettingsKeys, RunTimeKeysFollowTheirPrefix)
{
    EXPECT_EQ(WindowSettingKey("fCustomerOrder", "Shipping/Id"), "windows/fCustomerOrder/Shipping/Id");
    EXPECT_EQ(WindowSettingKey("fMain", {}), "windows/fMain/");
    EXPECT_EQ(PluginSettingKey("{00000000-0000-0000-0000-000000000001}", "Path"),
              "{00000000-0000-0000-0000-000000000001}/Path");
}

TEST(SettingsKeys, TheProgramsSettingsObjectReadsTheDeclaredDefaults)
{
    QTemporaryDir app;
    InitAppEnv(app.path());
    EXPECT_EQ(ReadSettingText(Settings::Language), "ru");
    EXPECT_EQ(ReadSetting(Settings::UpdateInterval), 15);
    ConfigWriteInteger("update/interval", 100000);
    EXPECT_EQ(ReadSetting(Settings::UpdateInterval), 60);
    // A default known only at run time is used when the key is missing, still within the bounds.
    EXPECT_EQ(ReadSetting(Settings::PackageMaxFileMb, -5), 0);
    EXPECT_EQ(ConfigIni().FileName(), DataDir + "catalog.ini");
}
