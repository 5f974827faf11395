// What the account windows (login, registration, password recovery, customer card) share: the title and row
// captions as HTML labels, entry fields with the window's own pictures, the optional contact rows, the proxy link,
// and a server request that the window owns: while it runs the window's commands are off, and closing the window
// cancels it.
#pragma once

#include "core/uConst.h"
#include "core/uHttpRequest.h"

#include <QDialog>
#include <QString>
#include <vector>

class QAction;
class QGridLayout;
class TEditButtonEx;
class TImageList;
class TsHtmlLabel;

// One optional contact row of the registration window and the customer card.
struct TContactRow {
    const char *Name;  // entry name ("eCompany")
    const char *Label; // caption label name
    const char *Caption;
    TLocalConst Shown; // the local constant that shows the row (1)
    const char *Hint;  // example text of the registration window
};
// Company, tax number, person's name, city, phone, in this order.
const std::vector<TContactRow> &ContactRows();

class TfAccountDialog : public QDialog
{
    Q_OBJECT

public:
    // Pictures of the window's own list.
    static constexpr int PictureEmail = 0;
    static constexpr int PicturePassword = 1;

    explicit TfAccountDialog(QWidget *Parent = nullptr);
    ~TfAccountDialog() override;

    // True while the window's server request runs.
    bool Busy() const { return FRequest.Get() != nullptr; }

public slots:
    // Cancels a running request, then closes.
    void done(int Result) override;

protected:
    // The window's title label and an HTML caption label.
    TsHtmlLabel *NewTitle(const QString &Text);
    TsHtmlLabel *NewCaption(const char *Name, const QString &Text);
    // An entry field whose button shows a picture of the window's own list (-1: no button).
    TEditButtonEx *NewEntry(const char *Name, int Picture, const QString &Hint = QString());
    // The link "Настройка прокси-сервера", which opens the proxy settings.
    TsHtmlLabel *NewProxyLink();
    // A link with a picture of the 16-pixel toolbar list.
    TsHtmlLabel *NewLink(const char *Name, int Picture, const QString &Text);
    // Adds the contact rows the installation shows to Layout from row Row on; returns the next free row.
    int AddContactRows(QGridLayout *Layout, int Row, bool WithHints);

    // The window owns the request thread: commands stay off until it has answered or was cancelled.
    void SetRequest(THTTPRequestThread *Thread);
    void RequestDone();
    // Enables the window's commands as their rules say; nothing runs while a request does.
    virtual void UpdateActions() = 0;

    std::vector<std::pair<const TContactRow *, TEditButtonEx *>> FContacts;
    TImageList *FImages;

private:
    TRequestThreadRef FRequest;
};
