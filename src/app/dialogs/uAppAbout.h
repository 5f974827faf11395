// TfAppAbout: the about window. Its first page shows the catalog's title and date and the supplier's details from
// the catalog constants, with the supplier's web site and e-mail as links; the second shows the program's name and
// version, the maker's support address and web page, and the legal notice.
#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class TImageList;
class TsHtmlLabel;

// What the first page shows.
struct TCatalogDetails {
    QString Title;
    QString Date;
    QString CompanyName;
    QString Address;
    QString Phone;
    QString Email;
    QString WebSite;

    // The details of the catalog that is loaded.
    static TCatalogDetails FromAppConst();
};

class TfAppAbout : public QDialog
{
    Q_OBJECT

public:
    static constexpr char ProgramVersion[] = "9.0";
    // Pictures of the support and web-site lines in the 16-pixel icon list.
    static constexpr int SupportIcon = 82;
    static constexpr int WebSiteIcon = 80;

    // Icons: the program's 16-pixel icon list (the lines show no picture without one).
    explicit TfAppAbout(TImageList *Icons = nullptr, QWidget *Parent = nullptr);

    // Shows the details of the loaded catalog; showing does it by itself.
    void FormShow();
    void ShowDetails(const TCatalogDetails &Details);

    // Link clicks; each opens its address with the system's handler when the address is one to open.
    void hlOrgEmailClick();
    void hlOrgWWWClick();
    void SupportClick();
    void WebSiteClick();

    QTabWidget *Pages;
    QLabel *lCatName, *lCatUpdate, *lOrgName, *lAddrHead, *lAddr, *lPhoneHead, *lPhone, *lWWWHead, *lEmailHead;
    QLabel *hlMap;
    TsHtmlLabel *hlOrgWWW, *hlOrgEmail;
    QLabel *lSoftName;
    TsHtmlLabel *hlSupport, *hlWebSite, *hlLegal;
    QPushButton *bClose;
    QAction *aClose;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TCatalogDetails FDetails;
};

// Opens the about window modally and frees it.
void ShowAppAbout(TImageList *Icons = nullptr);

// The mailto address of an e-mail address that is one plain address; empty otherwise.
QString MailtoAddress(const QString &Email);
// The web address of a site as a supplier writes it ("www.shop.ru" too); empty unless it is http or https.
QString WebAddress(const QString &Site);
