// The plug-in controls' class registry and the simple controls: buttons, check box, labels, panel, combo box, file
// and folder entries and the file-open dialog.
#include "extensions/PluginControls.h"

#include "extensions/PluginForms.h"
#include "extensions/udmData.h"

#include <QApplication>
#include <QFileDialog>
#include <QHash>

namespace PluginManager
{

namespace
{

// The table is built on the first call, so registering works even while other static objects are
// still being set up. Keys are class names in lower case.
QHash<QString, TPluginClassFactory> &ClassRegistry()
{
    static QHash<QString, TPluginClassFactory> registry;
    return registry;
}

// T must derive from QObject and have a constructor taking a QWidget pointer. Name is passed
// separately, since the type does not supply its own registered name.
template <class T> void RegisterWidgetClass(const QString &Name)
{
    RegisterPluginClass(Name, [](QWidget *Owner) -> QObject * { return new T(Owner); });
}

// Closes the plug-in window a button stands on with the button's modal result.
void CloseWithResult(QWidget *Button, int Result)
{
    // A button without a modal result leaves its window open.
    if (Result == mrNone)
        return;
    // window() is the top-level widget above the button. When that is not a plug-in window,
    // nothing is closed.
    if (auto *window = qobject_cast<TfPluginForm *>(Button->window())) {
        // The result is set before closing, so it is already in place for whatever runs as the
        // window closes.
        window->setResult(Result);
        window->CloseWindow();
    }
}

} // namespace

void TPluginControl::FirePluginEvent(const QString &EventName) const
{
    // The reference is null until SetObjectRef is called, so events raised before that are
    // dropped.
    if (FObjectRef)
        FObjectRef->Fire(EventName);
}

void RegisterPluginClass(const QString &ClassName, TPluginClassFactory Factory)
{
    // A second registration under the same name, in any letter case, replaces the first.
    ClassRegistry().insert(ClassName.toLower(), std::move(Factory));
}

TPluginClassFactory FindPluginClass(const QString &ClassName)
{
    // An unknown name yields an empty std::function, which throws when called, so the caller has
    // to test it first.
    return ClassRegistry().value(ClassName.toLower());
}

void RegisterPluginControlClasses()
{
    RegisterWidgetClass<TvelpButton>(QStringLiteral("TvelpButton"));
    RegisterWidgetClass<TvelpLabel>(QStringLiteral("TvelpLabel"));
    RegisterWidgetClass<TvelpHtmlLabel>(QStringLiteral("TvelpHtmlLabel"));
    RegisterWidgetClass<TvelpPanel>(QStringLiteral("TvelpPanel"));
    RegisterWidgetClass<TvelpImage>(QStringLiteral("TvelpImage"));
    RegisterWidgetClass<TvelpProductImages>(QStringLiteral("TvelpProductImages"));
    RegisterWidgetClass<TvelpCheckBox>(QStringLiteral("TvelpCheckBox"));
    RegisterWidgetClass<TvelpSpeedButton>(QStringLiteral("TvelpSpeedButton"));
    // This class is a QObject but not a widget, so code using a factory's result must not assume
    // it can be shown or placed.
    RegisterPluginClass(QStringLiteral("TOpenFileDialog"),
                        [](QWidget *Owner) -> QObject * { return new TOpenFileDialog(Owner); });
    RegisterWidgetClass<TvelpGrid>(QStringLiteral("TvelpGrid"));
    RegisterWidgetClass<TvelpGridProducts>(QStringLiteral("TvelpGridProducts"));
    RegisterWidgetClass<TvelpComboBox>(QStringLiteral("TvelpComboBox"));
    RegisterWidgetClass<TvelpDirectoryEdit>(QStringLiteral("TvelpDirectoryEdit"));
    RegisterWidgetClass<TvelpFileNameEdit>(QStringLiteral("TvelpFileNameEdit"));
}

// ---------------------------------------------------------------------------------------------------------------

TvelpButton::TvelpButton(QWidget *Parent) : QPushButton(Parent)
{
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter could press one
    // the plug-in never marked as Default.
    setAutoDefault(false);
    // The plug-in's handler runs first and FModalResult is read afterwards, so a handler can still
    // set or clear ModalResult to decide whether this click closes the window.
    connect(this, &QPushButton::clicked, this, [this] {
        FirePluginEvent(QStringLiteral("Click"));
        CloseWithResult(this, FModalResult);
    });
}

TvelpCheckBox::TvelpCheckBox(QWidget *Parent) : QCheckBox(Parent)
{
    // clicked, unlike toggled, is not emitted by setChecked, so a plug-in that sets Checked does
    // not trigger its own handler.
    connect(this, &QCheckBox::clicked, this, [this] { FirePluginEvent(QStringLiteral("Click")); });
}

TvelpSpeedButton::TvelpSpeedButton(QWidget *Parent) : TSpeedButtonEx(Parent) {}

void TvelpSpeedButton::Click()
{
    TSpeedButtonEx::Click();
    FirePluginEvent(QStringLiteral("Click"));
}

TvelpLabel::TvelpLabel(QWidget *Parent) : QLabel(Parent) {}

TvelpHtmlLabel::TvelpHtmlLabel(QWidget *Parent) : TsHtmlLabel(Parent)
{
    // Without the data module the label still works, just without its icon set.
    if (dmData)
        SetImages(dmData->Icons16);
}

TvelpPanel::TvelpPanel(QWidget *Parent) : QFrame(Parent)
{
    setFrameShape(QFrame::NoFrame);
}

TvelpComboBox::TvelpComboBox(QWidget *Parent) : QComboBox(Parent)
{
    // activated comes from the user's choice, also when the same entry is picked again, and not
    // from setting ItemIndex or Text.
    connect(this, &QComboBox::activated, this, [this] { FirePluginEvent(QStringLiteral("Select")); });
}

// ---------------------------------------------------------------------------------------------------------------

TvelpPathEdit::TvelpPathEdit(QWidget *Parent, bool Folder) : TEditButtonEx(Parent), FFolder(Folder)
{
    LoadGlyphFromResource(QStringLiteral("EDITBUTTONEXDROPDOWN"));
    // OnChange holds one handler; assigning it again elsewhere would end the Change events.
    OnChange = [this](TEditButtonEx &) { FirePluginEvent(QStringLiteral("Change")); };
}

void TvelpPathEdit::ButtonClick()
{
    // Browsing starts from the current entry, and from InitialDir only while the entry is empty.
    const QString start = Text().isEmpty() ? FInitialDir : Text();
    const QString chosen = FFolder ? QFileDialog::getExistingDirectory(this, FDialogTitle, start)
                                   : QFileDialog::getOpenFileName(this, FDialogTitle, start, DialogFilter(FFilter));
    // A cancelled dialog returns an empty string and leaves the entry as it was. The inherited
    // ButtonClick below runs in either case, after any new text is set.
    if (!chosen.isEmpty())
        SetText(chosen);
    TEditButtonEx::ButtonClick();
}

QString DialogFilter(const QString &Filter)
{
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList filters;
    // Takes label and mask in pairs: "Pictures|*.png;*.jpg" becomes "Pictures (*.png *.jpg)", as
    // Qt separates masks by spaces. A last label without a mask is left out, and an empty filter
    // gives an empty result.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + masks + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

std::function<QString(const QString &, const QString &, const QString &)> TOpenFileDialog::AskFile =
    [](const QString &Title, const QString &Folder, const QString &Filter) {
        // The active window becomes the parent, so the dialog opens on top of it.
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), Title, Folder, Filter);
    };

TOpenFileDialog::TOpenFileDialog(QObject *Parent) : QObject(Parent) {}

bool TOpenFileDialog::ExecuteDialog()
{
    // A file name already set takes precedence over InitialDir, so a repeated call starts at the
    // previous choice.
    const QString folder = FFileName.isEmpty() ? FInitialDir : FFileName;
    const QString chosen = AskFile(FTitle, folder, DialogFilter(FFilter));
    // On cancel FFileName keeps its earlier value, so the return value is what tells whether a
    // file was chosen.
    if (chosen.isEmpty())
        return false;
    FFileName = chosen;
    return true;
}

} // namespace PluginManager
