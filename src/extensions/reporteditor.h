// The template editor used in place of a visual report designer: the template as text, a list of the data sets with
// their fields, the variables and the functions to insert, and check, preview and save.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TPreparedReport;
class TReport;

class TReportEditor : public QDialog
{
    Q_OBJECT

public:
    // Report: its data sets and variables as the report module set them up; FileName: the template file (its text is
    // loaded when it exists). SettingsFile: the report settings file the preview keeps its geometry in.
    TReportEditor(TReport &Report, const QString &FileName, const QString &SettingsFile, QWidget *Parent = nullptr);

    QString Text() const;
    void SetText(const QString &Text);
    bool IsModified() const;

    // Reads and prepares the text; returns the failure message (the cursor moves to its line) or empty.
    QString Check();
    // Writes the text into the file (through a temporary file); false and a message when it cannot be written.
    bool Save();
    // Prepares the text and shows it in the preview.
    void Preview();

    // Shows a message; the default is a message box. Tests replace it.
    std::function<void(const QString &Message, bool Failure)> Inform;
    // Shows a prepared report; the default is the modal preview.
    std::function<void(std::unique_ptr<TPreparedReport> Report)> ShowPreview;
    // Asked on closing with unsaved changes: 1 save, 0 discard, -1 stay. The default asks the user.
    std::function<int()> AskSave;

    // The text a double click in the list inserts for an item.
    static QString InsertText(const QTreeWidgetItem *Item);

public slots:
    void done(int Result) override;

private:
    void FillList();
    void InsertItem(QTreeWidgetItem *Item);
    void UpdatePosition();

    TReport &FReport;
    QString FFileName;
    QString FSettingsFile;
    QPlainTextEdit *FText;
    QTreeWidget *FList;
    QLabel *FPosition;
};

// Opens the template editor modally.
void ShowReportEditor(TReport &Report, const QString &FileName, const QString &SettingsFile, QWidget *Parent = nullptr);
