// TfTicketSend: the dialog that writes a new support ticket or a reply. It opens a device session, asks the server
// which receivers it offers, sends the message ("ticket_create") and stores the post the server confirms. Closing the
// dialog cancels the request that is running.
#pragma once

#include "core/uHttpRequest.h"
#include "core/uTicketExchange.h"

#include <QDialog>

class QAction;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfTicketSend : public QDialog
{
    Q_OBJECT

public:
    explicit TfTicketSend(QWidget *Parent = nullptr);
    ~TfTicketSend() override;

    // The ticket answered (0: a new ticket), its server id and its receiver.
    void SetTicket(int TicketId, int TicketSyncId, int ReceiverId);
    // Local id of the stored post; -1 until one is stored.
    int NewPostId() const { return FNewPostId; }
    // True while the dialog waits for the server (the loading panel covers the form).
    bool Waiting() const;
    // True when the server could not be used: the failure panel covers the form, only closing is left.
    bool Failed() const;

    QComboBox *cbToLIst;
    QLineEdit *eThemeText;
    QPlainTextEdit *mMessage;
    QLabel *pLoading;
    QWidget *pFailure; // what happened, the reason as it came, and what the user can do
    QLabel *lFailureTitle, *lFailureText, *lFailureAdvice;
    QAction *aSendTicket, *aClose;
    QPushButton *bSend, *bClose;

    // Runs the send action's checks and sends (the default button).
    void SendTicket();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void StartSession();
    void RequestReceivers();
    void ReceiversArrived(const nlohmann::ordered_json &Answer);
    void PostAnswered(const nlohmann::ordered_json &Answer);
    // The post was refused or its answer was unreadable: the user is told why and the form comes back.
    void PostRefused(const QString &Reason);
    void ShowLoading(const QString &Text);
    void HideLoading();
    // The session or the receivers could not be had: the failure panel with Reason; closing is all that is left.
    void ShowFailure(const QString &Reason);
    // The area above the buttons, which the loading and failure panels cover.
    QRect FormArea() const;

    QFormLayout *FForm;
    int FTicketId = 0;
    int FTicketSyncId = 0;
    int FReceiverId = 0;
    QString FReceiverName; // of the ticket answered
    QStringList ReceiverIds;
    int FNewPostId = -1;
    bool FStarted = false;
    TTicketMessage FMessage;
    TRequestThreadRef FRequest;
};

// Shows the dialog modally; true when a post was stored (its local id in NewPostId).
bool ShowTicketSend(int &NewPostId, int TicketId, int TicketSyncId, int ReceiverId);
