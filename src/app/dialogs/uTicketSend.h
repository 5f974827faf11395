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

    QComboBox *cbToLIst;
    QLineEdit *eThemeText;
    QPlainTextEdit *mMessage;
    QLabel *pLoading;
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
    void ShowLoading(const QString &Text);
    void HideLoading();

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
