// The controls plug-ins build their windows from, by class name: buttons, labels, panels, pictures, check box,
// combo box, file and folder entries, the file-open dialog and two data grids. Each raises its events on the object
// reference the window gave it; every property and method a plug-in reaches by name is declared here.
#pragma once

#include "controls/uEditBtnEx.h"
#include "controls/uSpeedButtonEx.h"
#include "controls/uVTGrid.h"
#include "controls/usHtmlLabel.h"
#include "controls/usImageSlider.h"
#include "core/uHttpRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <functional>

namespace PluginManager
{

class TObjectRef;

// What every plug-in control has: its own object reference (the Sender of its events).
class TPluginControl
{
public:
    virtual ~TPluginControl() = default;
    TObjectRef *ObjectRef() const { return FObjectRef; }
    void SetObjectRef(TObjectRef *Ref) { FObjectRef = Ref; }

protected:
    // Fires EventName on the object reference (to the plug-in's handler, when it has one).
    void FirePluginEvent(const QString &EventName) const;

private:
    TObjectRef *FObjectRef = nullptr;
};

// Makes a plug-in control owned by Owner (a plug-in window).
using TPluginClassFactory = std::function<QObject *(QWidget *Owner)>;
// Registers the fourteen plug-in control classes (again is harmless).
void RegisterPluginControlClasses();
void RegisterPluginClass(const QString &ClassName, TPluginClassFactory Factory);
// The factory of a registered class (any letter case); empty when it is not registered.
TPluginClassFactory FindPluginClass(const QString &ClassName);

// LCL modal results a button may close a modal window with.
enum TModalResult {
    mrNone = 0,
    mrOk,
    mrCancel,
    mrAbort,
    mrRetry,
    mrIgnore,
    mrYes,
    mrNo,
    mrAll,
    mrNoToAll,
    mrYesToAll,
    mrClose
};

class TvelpButton final : public QPushButton, public TPluginControl
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(bool Default READ isDefault WRITE setDefault)
public:
    explicit TvelpButton(QWidget *Parent);
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int Value) { FModalResult = Value; }

private:
    int FModalResult = mrNone;
};

class TvelpCheckBox final : public QCheckBox, public TPluginControl
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(bool Checked READ isChecked WRITE setChecked)
public:
    explicit TvelpCheckBox(QWidget *Parent);
};

class TvelpSpeedButton final : public TSpeedButtonEx, public TPluginControl
{
    Q_OBJECT
public:
    explicit TvelpSpeedButton(QWidget *Parent);
    void Click() override;
};

class TvelpLabel final : public QLabel, public TPluginControl
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(bool WordWrap READ wordWrap WRITE setWordWrap)
public:
    explicit TvelpLabel(QWidget *Parent);
};

class TvelpHtmlLabel final : public TsHtmlLabel, public TPluginControl
{
    Q_OBJECT
public:
    explicit TvelpHtmlLabel(QWidget *Parent);
};

class TvelpPanel final : public QFrame, public TPluginControl
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TvelpPanel(QWidget *Parent);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value) { FCaption = Value; }

private:
    QString FCaption;
};

// A picture, centred and proportional. Setting FileName shows that file; when it is missing and FileNameLink is set,
// the picture is fetched from FileNameLink into FileName first (set FileNameLink before FileName).
class TvelpImage final : public QLabel, public TPluginControl
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString FileNameLink READ FileNameLink WRITE SetFileNameLink)
public:
    explicit TvelpImage(QWidget *Parent);
    ~TvelpImage() override;
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &Value);
    QString FileNameLink() const { return FFileNameLink; }
    void SetFileNameLink(const QString &Value) { FFileNameLink = Value; }
    // True while a fetch runs.
    bool Fetching() const { return FFetch.Get() != nullptr; }
    bool HasPicture() const { return !FPicture.isNull(); }

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void ShowFile(const QString &FileName);
    void ShowScaled();

    QString FFileName;
    QString FFileNameLink;
    QPixmap FPicture;
    TRequestThreadRef FFetch;
};

// The pictures of one catalog product on a panel.
class TvelpProductImages final : public QFrame, public TPluginControl
{
    Q_OBJECT
    Q_PROPERTY(int ProductID READ ProductID WRITE SetProductID)
public:
    explicit TvelpProductImages(QWidget *Parent);
    int ProductID() const { return FProductID; }
    void SetProductID(int Value);
    // The picture files shown (none for an unknown product).
    const QStringList &PictureFiles() const { return FFiles; }

    // The picture control: the product's pictures with their previews, "no picture" without any.
    TsImageSlider *Slider() const { return FSlider; }

private:
    int FProductID = -1;
    QStringList FFiles;
    TsImageSlider *FSlider;
};

class TvelpComboBox final : public QComboBox, public TPluginControl
{
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ currentIndex WRITE setCurrentIndex)
    Q_PROPERTY(QString Text READ currentText WRITE setCurrentText)
public:
    explicit TvelpComboBox(QWidget *Parent);
    Q_INVOKABLE int ItemsCount() const { return count(); }
    Q_INVOKABLE void ItemsClear() { clear(); }
    Q_INVOKABLE void ItemAdd(const QString &Text) { addItem(Text); }
    Q_INVOKABLE QString ItemText(int Index) const { return itemText(Index); }
};

// An entry with a browse button for a file (Folder false) or a folder; "Change" when its text changes.
class TvelpPathEdit : public TEditButtonEx, public TPluginControl
{
    Q_OBJECT
    Q_PROPERTY(QString InitialDir READ InitialDir WRITE SetInitialDir)
    Q_PROPERTY(QString DialogTitle READ DialogTitle WRITE SetDialogTitle)
public:
    TvelpPathEdit(QWidget *Parent, bool Folder);
    QString InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString &Value) { FInitialDir = Value; }
    QString DialogTitle() const { return FDialogTitle; }
    void SetDialogTitle(const QString &Value) { FDialogTitle = Value; }
    QString Filter() const { return FFilter; }
    void SetFilter(const QString &Value) { FFilter = Value; }
    void ButtonClick() override;

private:
    bool FFolder;
    QString FInitialDir;
    QString FDialogTitle;
    QString FFilter;
};

class TvelpFileNameEdit final : public TvelpPathEdit
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ Text WRITE SetText)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
public:
    explicit TvelpFileNameEdit(QWidget *Parent) : TvelpPathEdit(Parent, false) {}
};

class TvelpDirectoryEdit final : public TvelpPathEdit
{
    Q_OBJECT
    Q_PROPERTY(QString Directory READ Text WRITE SetText)
public:
    explicit TvelpDirectoryEdit(QWidget *Parent) : TvelpPathEdit(Parent, true) {}
};

// The file-open dialog (no control of its own).
class TOpenFileDialog final : public QObject, public TPluginControl
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(int FilterIndex READ FilterIndex WRITE SetFilterIndex)
    Q_PROPERTY(QString InitialDir READ InitialDir WRITE SetInitialDir)
    Q_PROPERTY(QString DefaultExt READ DefaultExt WRITE SetDefaultExt)
public:
    explicit TOpenFileDialog(QObject *Parent);
    // Opens the dialog; true when a file was chosen (FileName holds it).
    Q_INVOKABLE bool ExecuteDialog();

    QString FileName() const { return FFileName; }
    void SetFileName(const QString &Value) { FFileName = Value; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString &Value) { FTitle = Value; }
    QString Filter() const { return FFilter; }
    void SetFilter(const QString &Value) { FFilter = Value; }
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int Value) { FFilterIndex = Value; }
    QString InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString &Value) { FInitialDir = Value; }
    QString DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString &Value) { FDefaultExt = Value; }

    // How the dialog asks (tests replace it): title, folder, Qt filter → the chosen file or empty.
    static std::function<QString(const QString &, const QString &, const QString &)> AskFile;

private:
    QString FFileName;
    QString FTitle;
    QString FFilter;
    int FFilterIndex = 1;
    QString FInitialDir;
    QString FDefaultExt;
};

// "Text files|*.txt|All|*.*" as a Qt file dialog filter ("Text files (*.txt);;All (*.*)").
QString DialogFilter(const QString &Filter);

// A data grid over the catalog: its rows come from SelectSQL, loaded afresh by ExecuteLoad; "AfterLoad" when a load
// has finished, "AfterScroll" when the focused row changes.
class TvelpGrid : public TVTGrid, public TPluginControl
{
    Q_OBJECT
    Q_PROPERTY(QString SelectSQL READ SelectSQL WRITE SetSelectSQL)
    Q_PROPERTY(int IDViewPort READ IDViewPort WRITE SetViewPort)
public:
    explicit TvelpGrid(QWidget *Parent);
    QString SelectSQL() const { return FSelectSQL; }
    void SetSelectSQL(const QString &Value) { FSelectSQL = Value; }
    // Applies catalog view Value (-1: none).
    void SetViewPort(int Value);

    Q_INVOKABLE void ExecuteLoad();
    Q_INVOKABLE void CloseData() { TVTGrid::CloseData(); }
    // The named field of the focused row as text; empty when nothing is loaded or focused or the field is unknown.
    Q_INVOKABLE QString GetFieldValueAsString(const QString &Name);
    // Applies the view with that title (any letter case) when there is one; reports false in every case.
    Q_INVOKABLE bool SetViewPortByName(const QString &Title);

private:
    QString FSelectSQL;
};

class TvelpGridProducts final : public TvelpGrid
{
    Q_OBJECT
public:
    explicit TvelpGridProducts(QWidget *Parent);
    // The add-to-cart action for the focused row.
    Q_INVOKABLE void ExecuteAddToCart();

    // What the add-to-cart action does (the program sets it when it has its dialog): the grid and the focused row's
    // base price, calculated price, quantity and amount; the chosen quantity, or a negative value when cancelled.
    static std::function<double(TvelpGridProducts &Grid, int ProductId, double BasePrice, double Price, double Qty,
                                double Amount)>
        AddToCart;
    // What follows a confirmed add-to-cart (the program reports the changed cart to its main window).
    static std::function<void(TvelpGridProducts &Grid)> CartChanged;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
};

// The select the products grid starts with, for the customer's price column (checked against the catalog's columns).
QString PluginProductGridSQL(const QString &PriceColumn, const QStringList &Columns);

} // namespace PluginManager
