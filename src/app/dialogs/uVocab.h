// TfVocab: the reference list picker. A small modal window with a grid over one list of the local database (shipping
// and payment methods, delivery addresses, contracts, customers); the caller gives the select statement and,
// optionally, insert, update and delete statements; the user chooses a row and, where statements are given, adds,
// edits in place and deletes rows.
#pragma once

#include <QDialog>
#include <QVariant>

class QAction;
class QMenu;
class QWidget;
class TVTGrid;
class TVTGridColumn;

class TfVocab : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 432;
    static constexpr int DesignHeight = 266;

    TfVocab(const QString &Name, const QString &Caption, const QString &SelectSQL, const QString &InsertSQL,
            const QString &UpdateSQL, const QString &DeleteSQL, QWidget *Parent = nullptr);
    ~TfVocab() override;

    // A grid column; DefaultValue is what a new row holds in it.
    TVTGridColumn *AddVocabColumn(const QString &Caption, const QString &FieldName, Qt::Alignment Alignment, int Width,
                                  const QString &DefaultValue);
    // Shows the picker modally; true when a row was chosen (read it from Grid's focused row).
    bool ShowSelect(bool SelectMode);
    int SelectedId() const { return FSelectedId; }

    void aSelectExecute();
    void aAddExecute();
    void aDeleteExecute();
    void UpdateActions();

    TVTGrid *Grid;
    QWidget *pClient, *pTop;
    QAction *aSelect, *aAdd, *aDelete, *aClose;
    QMenu *VocPopupMenu;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void done(int Result) override;

private:
    // Runs Sql with each named parameter bound: "gen_guid_str" to a new braced GUID, else to Value(name) when it gives
    // one (parameters it gives nothing for stay unbound). Returns the last insert id.
    qint64 RunWithParams(const QString &Sql, const std::function<QVariant(const QString &Name)> &Value);
    void StoreEditedRow();

    QString FName;
    QString FSelectSQL, FInsertSQL, FUpdateSQL, FDeleteSQL;
    bool FSelectMode = false;
    // A cell was being edited when the last mouse button went down on the grid.
    bool FEditingAtPress = false;
    int FSelectedId = -1;
    QHash<QString, QString> FDefaults; // lower-case field name -> default of new rows
};

TfVocab *CreateVocab(const QString &Name, const QString &Caption, const QString &SelectSQL, const QString &InsertSQL,
                     const QString &UpdateSQL, const QString &DeleteSQL);
