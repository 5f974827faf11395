// TfFormReportSelect: the catalog report selection ("Печать/Экспорт каталога товаров"): the catalog report
// templates in a grid, and buttons that preview or export the focused one after its parameters were chosen.
#pragma once

#include <QDialog>
#include <functional>

class QPushButton;
class TVTGrid;
class TVelBorderPanel;

class TfFormReportSelect : public QDialog
{
    Q_OBJECT

public:
    explicit TfFormReportSelect(QWidget *Parent = nullptr);

    TVTGrid *Grid() const { return FGrid; }
    QPushButton *btnShow;
    QPushButton *btnPdf;
    QPushButton *btnDesign;
    QPushButton *btnClose;

    // Runs the focused template: its parameters first, then the preview ("Сформировать") or the PDF export.
    void RunReport(bool Pdf);

    // The parameter window and the report module; tests replace them.
    std::function<bool(const QString &ReportFile)> AskParameters;
    std::function<void(int Kind, const QString &ReportFile, bool Pdf)> RunSelected;

private:
    void UpdateButtons();

    TVelBorderPanel *FReportPanel;
    TVTGrid *FGrid;
};

// Shows the catalog report selection modally.
void ShowReportSelect();
