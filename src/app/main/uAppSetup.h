// The settings dialog: interface language, update interval, picture download, product counting, search mode and
// the proxy server, on two pages chosen by a tab strip; every value is saved when the dialog closes.
#pragma once

#include <QDialog>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class TEditButtonPickList;
class TKoTabs;

class TfAppSetup : public QDialog
{
    Q_OBJECT

public:
    explicit TfAppSetup(bool ShowCatalogPage, bool ShowProxyPage, QWidget *Parent = nullptr);

    bool ShowCatalogPage() const { return FShowCatalogPage; }
    bool ShowProxyPage() const { return FShowProxyPage; }

    TKoTabs *Tabs;
    QWidget *PUPDATE;
    QWidget *PPROXY;
    TEditButtonPickList *EditSelectLanguage;
    QSpinBox *seCheckInterval;
    QGroupBox *rgDownloadImages;
    QButtonGroup *DownloadImagesItems;
    QCheckBox *cbCalcCategoryTree;
    QGroupBox *rgModeSearch;
    QButtonGroup *ModeSearchItems;
    QCheckBox *cbProxyActive;
    QLineEdit *eProxyServer;
    QLineEdit *eProxyPort;
    QLineEdit *eProxyUser;
    QLineEdit *eProxyPass;
    QAction *aClose;

    // The user chose a language in the list (also called by tests): it becomes the program's language, is stored
    // as "lng" and the user is told it applies after a restart.
    void SelectLanguage(const QString &Code);

public slots:
    // Saves every value, then closes.
    void done(int Result) override;

private:
    void BuildUpdatePage();
    void BuildProxyPage();
    // The proxy's fields and their labels take input only while the proxy is used.
    void EnableProxyFields(bool Active);
    void AddPage(QWidget *Page, int Picture, const QString &Caption);
    void ShowPage(int Index);
    void LoadValues();
    void SaveValues();

    bool FShowCatalogPage;
    bool FShowProxyPage;
    bool FSaved = false;
};

// The settings dialog with both pages, modal.
void ShowAppSetup();
// The proxy page alone, modal (from the login, registration and password windows).
void ShowAppSetupProxy();
