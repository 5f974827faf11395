// The template editor: text, insertable names, check with the cursor on the failing line, preview and save.
#include "extensions/reporteditor.h"
#include "controls/qtplaintext.h"

#include "core/uResourceStrings.h"
#include "extensions/reportdata.h"
#include "extensions/reportengine.h"
#include "extensions/reportpreview.h"
#include "platform/uExceptions.h"
#include "platform/uFileSave.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// The placeholders %1 and %2 in these texts are filled by arg where the text is shown, so a
// changed wording has to keep them.
const TResourceString sTitle("ureporteditor.stitle", "Редактор шаблона — %1");
const TResourceString sDataHeader("ureporteditor.sdataheader", "Данные (двойной щелчок вставляет)");
const TResourceString sCheck("ureporteditor.scheck", "Проверить");
const TResourceString sPreview("ureporteditor.spreview", "Предпросмотр");
const TResourceString sSave("ureporteditor.ssave", "Сохранить");
const TResourceString sClose("ureporteditor.sclose", "Закрыть");
const TResourceString sNoErrors("ureporteditor.snoerrors", "Ошибок в шаблоне нет.");
const TResourceString sSaveQuestion("ureporteditor.ssavequestion", "Сохранить изменения шаблона?");
const TResourceString sDataSets("ureporteditor.sdatasets", "Наборы данных");
const TResourceString sVariables("ureporteditor.svariables", "Переменные");
const TResourceString sSystem("ureporteditor.ssystem", "Системные");
const TResourceString sFunctions("ureporteditor.sfunctions", "Общие функции");
const TResourceString sMarkers("ureporteditor.smarkers", "Маркеры");
const TResourceString sBand("ureporteditor.sband", "Полоса");
const TResourceString sCondition("ureporteditor.scondition", "Условие");
const TResourceString sPageHeader("ureporteditor.spageheader", "Верхний колонтитул");
const TResourceString sPageFooter("ureporteditor.spagefooter", "Нижний колонтитул");
const TResourceString sPage("ureporteditor.spage", "Страница");
const TResourceString sPosition("ureporteditor.sposition", "Строка %1, столбец %2");
const TResourceString sWriteFailed("ureporteditor.swritefailed", "Не удалось записать файл «%1»: %2");

// The item data role that holds the text a double click inserts, apart from the caption the item
// shows.
constexpr int InsertRole = Qt::UserRole + 1;

// The new item belongs to Parent, which deletes it. An empty Insert makes an item that a double
// click does not insert, as for the data set names.
QTreeWidgetItem *AddItem(QTreeWidgetItem *Parent, const QString &Caption, const QString &Insert,
                         const QString &Hint = QString())
{
    auto *item = new QTreeWidgetItem(Parent, {Caption});
    item->setData(0, InsertRole, Insert);
    if (!Hint.isEmpty())
        item->setToolTip(0, Hint);
    return item;
}

} // namespace

// Keeps Report by reference, so it must outlive the dialog. Inform, ShowPreview and AskSave are
// set here as callables, and the other methods talk to the user through them instead of opening
// windows themselves.
TReportEditor::TReportEditor(TReport &Report, const QString &FileName, const QString &SettingsFile, QWidget *Parent)
    : QDialog(Parent), FReport(Report), FFileName(FileName), FSettingsFile(SettingsFile)
{
    setObjectName(QStringLiteral("fReportEditor"));
    setWindowTitle(sTitle.Text().arg(QFileInfo(FileName).fileName()));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(1000, 700);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    FText = new QPlainTextEdit(splitter);
    FText->setObjectName(QStringLiteral("TemplateText"));
    FText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FText->setLineWrapMode(QPlainTextEdit::NoWrap);
    FList = new QTreeWidget(splitter);
    FList->setObjectName(QStringLiteral("NamesList"));
    FList->setHeaderLabel(sDataHeader.Text());
    FList->header()->setStretchLastSection(true);
    splitter->addWidget(FText);
    splitter->addWidget(FList);
    // Extra width goes to the text when the window grows; the list keeps its size.
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({700, 300});

    FPosition = new QLabel(this);
    FPosition->setObjectName(QStringLiteral("PositionLabel"));
    auto *buttons = new QDialogButtonBox(this);
    // Buttons with the action role leave the dialog open; their clicks are connected one by one
    // below. The close button has the reject role and goes through the button box's rejected
    // signal.
    QPushButton *check = buttons->addButton(sCheck.Text(), QDialogButtonBox::ActionRole);
    QPushButton *preview = buttons->addButton(sPreview.Text(), QDialogButtonBox::ActionRole);
    QPushButton *save = buttons->addButton(sSave.Text(), QDialogButtonBox::ActionRole);
    QPushButton *close = buttons->addButton(sClose.Text(), QDialogButtonBox::RejectRole);
    check->setObjectName(QStringLiteral("btnCheck"));
    preview->setObjectName(QStringLiteral("btnPreview"));
    save->setObjectName(QStringLiteral("btnSave"));
    close->setObjectName(QStringLiteral("btnClose"));
    save->setShortcut(QKeySequence::Save);
    connect(check, &QPushButton::clicked, this, [this] {
        const QString failure = Check();
        Inform(failure.isEmpty() ? sNoErrors.Text() : failure, !failure.isEmpty());
    });
    connect(preview, &QPushButton::clicked, this, &TReportEditor::Preview);
    connect(save, &QPushButton::clicked, this, &TReportEditor::Save);
    // QDialog::reject ends in done, so closing with this button also asks about unsaved changes.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(FPosition, 1);
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    // QMessageBox guesses from the content whether a text is rich text, so the message goes
    // through QtPlainText first.
    Inform = [this](const QString &Message, bool Failure) {
        if (Failure)
            QMessageBox::warning(this, windowTitle(), QtPlainText(Message));
        else
            QMessageBox::information(this, windowTitle(), QtPlainText(Message));
    };
    ShowPreview = [this](std::unique_ptr<TPreparedReport> Prepared) {
        ShowReportPreview(std::move(Prepared), FSettingsFile, {}, this);
    };
    // Gives 1 for save, 0 for discard and -1 for cancel, the codes done works with. Closing the
    // question with Escape counts as cancel.
    AskSave = [this] {
        const auto answer =
            QMessageBox::question(this, windowTitle(), sSaveQuestion.Text(),
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        return answer == QMessageBox::Save ? 1 : answer == QMessageBox::Discard ? 0 : -1;
    };

    connect(FText, &QPlainTextEdit::cursorPositionChanged, this, &TReportEditor::UpdatePosition);
    connect(FList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *Item) { InsertItem(Item); });
    QFile file(FileName);
    if (file.open(QIODevice::ReadOnly))
        SetText(QString::fromUtf8(file.readAll()));
    FillList();
    // The label would otherwise stay empty until the cursor first moves.
    UpdatePosition();
}

QString TReportEditor::Text() const
{
    return FText->toPlainText();
}

// A text set here counts as saved, so closing straight afterwards asks nothing. Setting it also
// discards the undo history.
void TReportEditor::SetText(const QString &Text)
{
    FText->setPlainText(Text);
    FText->document()->setModified(false);
}

bool TReportEditor::IsModified() const
{
    return FText->document()->isModified();
}

// Rebuilds the tree from the report's present state. The group headings are made without AddItem
// and so carry no insert text, while the items below them hold the template notation: field NAME
// of data set qOrder inserts [qOrder."NAME"].
void TReportEditor::FillList()
{
    FList->clear();
    auto *dataSets = new QTreeWidgetItem(FList, {sDataSets.Text()});
    for (TReportDataSet *dataSet : FReport.DataSets()) {
        QTreeWidgetItem *item = AddItem(dataSets, dataSet->UserName(), QString());
        // An in-memory data set gives up its field list when closed, so it shows fields here only
        // while it holds them.
        for (const QString &field : dataSet->FieldNames())
            AddItem(item, field, QStringLiteral("[%1.\"%2\"]").arg(dataSet->UserName(), field));
    }
    auto *variables = new QTreeWidgetItem(FList, {sVariables.Text()});
    // The variable's present value appears as the tooltip; a variable whose value has an empty
    // text gets none.
    for (const TVariable &variable : FReport.Variables())
        AddItem(variables, variable.Name, QStringLiteral("[%1]").arg(variable.Name), variable.Value.toString());
    auto *system = new QTreeWidgetItem(FList, {sSystem.Text()});
    for (const QString &name : TReportExpression::SystemNames())
        AddItem(system, name, QStringLiteral("[%1]").arg(name));
    // The group takes its caption from the first function's category, so the function list must
    // not be empty.
    auto *special = new QTreeWidgetItem(FList, {TFunctions::Functions().front().Category});
    // Inserted with empty parentheses; the arguments are left for the user to type.
    for (const TReportFunctionInfo &function : TFunctions::Functions())
        AddItem(special, function.Name, QStringLiteral("[%1()]").arg(function.Name),
                function.Declaration + u'\n' + function.Description);
    auto *general = new QTreeWidgetItem(FList, {sFunctions.Text()});
    for (const QString &name : TReportExpression::GeneralFunctions())
        AddItem(general, name, QStringLiteral("[%1()]").arg(name));
    // The block markers are inserted together with their closing end marker, so a block is
    // complete from the start; the page marker stands alone.
    auto *markers = new QTreeWidgetItem(FList, {sMarkers.Text()});
    AddItem(markers, sBand.Text(), QStringLiteral("<!--#band qName-->\n<!--#end-->"));
    AddItem(markers, sCondition.Text(), QStringLiteral("<!--#if условие-->\n<!--#else-->\n<!--#end-->"));
    AddItem(markers, sPageHeader.Text(), QStringLiteral("<!--#pageheader-->\n<!--#end-->"));
    AddItem(markers, sPageFooter.Text(),
            QStringLiteral("<!--#pagefooter-->\n<p align=\"right\">Страница [Page] из [TotalPages]</p>\n<!--#end-->"));
    AddItem(markers, sPage.Text(), QStringLiteral("<!--#page size=A4 orientation=portrait margins=10-->"));
    dataSets->setExpanded(true);
    variables->setExpanded(true);
}

// A missing item and one without insert text both give an empty text, which InsertItem takes as
// nothing to do.
QString TReportEditor::InsertText(const QTreeWidgetItem *Item)
{
    return Item ? Item->data(0, InsertRole).toString() : QString();
}

void TReportEditor::InsertItem(QTreeWidgetItem *Item)
{
    const QString text = InsertText(Item);
    if (text.isEmpty())
        return;
    // Replaces the selection, if there is one, and counts as an edit, so it can be undone and
    // marks the template as changed. The focus then returns to the text so that typing can go on.
    FText->insertPlainText(text);
    FText->setFocus();
}

void TReportEditor::UpdatePosition()
{
    const QTextCursor cursor = FText->textCursor();
    FPosition->setText(sPosition.Text().arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
}

// Loads the text as it stands in the editor, saved or not, and prepares the whole report, so
// errors that show up only while it runs are found too. The prepared result is thrown away. An
// empty return means no error; Report is left holding the editor's text.
QString TReportEditor::Check()
{
    try {
        FReport.LoadFromText(Text(), FFileName);
        FReport.Prepare();
        return QString();
    } catch (const Exception &error) {
        // The line number is taken from the message's wording, so the pattern must match the text
        // that the report's errors use. A message with "строка 12:" leads to block 11, since
        // blocks count from 0.
        static const QRegularExpression line(QStringLiteral("строка (\\d+):"));
        const QRegularExpressionMatch match = line.match(error.Message());
        if (match.hasMatch()) {
            const QTextBlock block = FText->document()->findBlockByNumber(match.captured(1).toInt() - 1);
            // A number outside the text gives an invalid block, and the cursor then stays where it
            // is.
            if (block.isValid()) {
                QTextCursor cursor(block);
                FText->setTextCursor(cursor);
                FText->centerCursor();
            }
        }
        return error.Message();
    }
}

// The changed mark is cleared only after the write has succeeded. On failure the user has already
// been told when false comes back, and done relies on that result to keep the window open.
bool TReportEditor::Save()
{
    QString reason;
    if (!WriteFileAtomically(FFileName, Text().toUtf8(), &reason)) {
        Inform(sWriteFailed.Text().arg(FFileName, reason), true);
        return false;
    }
    FText->document()->setModified(false);
    return true;
}

// Prepares the report from the unsaved text and hands the result over to ShowPreview.
void TReportEditor::Preview()
{
    try {
        FReport.LoadFromText(Text(), FFileName);
        ShowPreview(FReport.Prepare());
    } catch (const Exception &error) {
        // Called for its side effect of moving the cursor to the failing line, before the message
        // box opens over the window. Its returned text is ignored, and the error caught here is
        // the one shown.
        Check();
        Inform(error.Message(), true);
    }
}

// The point that accepting, rejecting and closing the window all pass through, so the question
// about unsaved changes is asked here. Returning without calling QDialog::done keeps the dialog
// open.
void TReportEditor::done(int Result)
{
    if (IsModified()) {
        const int answer = AskSave();
        // Cancel (-1) stays in the editor, and so does save (1) when writing fails, so the text is
        // not lost. Discard (0) closes without writing.
        if (answer < 0 || (answer > 0 && !Save()))
            return;
    }
    QDialog::done(Result);
}

// Returns only after the editor has been closed, so Report needs to live no longer than this call.
void ShowReportEditor(TReport &Report, const QString &FileName, const QString &SettingsFile, QWidget *Parent)
{
    TReportEditor editor(Report, FileName, SettingsFile, Parent);
    editor.exec();
}
