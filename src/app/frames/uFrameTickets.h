// TfFrameTickets: the content frame of the support tickets: the list of tickets of the local store and one ticket's
// conversation, with new tickets and replies written in the ticket dialog. Frame message 106 (posts arrived from
// the server) rebuilds what is shown.
#pragma once

#include "app/frames/uFrameBase.h"

#include <functional>

class QAction;
class QToolButton;
class TImageList;
class THtmlViewer;
class TVTGrid;

class TfFrameTickets : public TfFrameBase
{
    Q_OBJECT

public:
    // The grid view of the ticket list.
    static constexpr int ViewId = -101;

    explicit TfFrameTickets(QWidget *Parent = nullptr);
    ~TfFrameTickets() override;

    void Notify(int Code, QObject *Data) override;

    // Loads the list (the view applied), focusing the row of FocusId (-1: the first row).
    void LoadList(int FocusId = -1);
    // Saves the list's settings and empties it.
    void UnloadList();
    // Shows the conversation of ticket TicketId; with MarkRead its new-post mark is cleared.
    void ShowTicket(int TicketId, bool MarkRead);
    bool ConversationShown() const;
    // Enables the actions for what is shown.
    void UpdateActions();

    // The owner's check that a customer is logged in (it may ask for a login); a ticket is written only when it
    // agrees. Unset: no check.
    std::function<bool()> OnEnsureLogin;

    QWidget *ORDERS_TOOLBAR;
    QAction *aNewTicket, *aBackToList, *aReplyTicket, *aOpenTicket;
    QWidget *PHTMLViewer;
    TVTGrid *Grid;
    THtmlViewer *Viewer;

private:
    void OpenTicket();
    void BackToList();
    void WriteTicket();

    int SyncStateIndex = -1;
    int FShownTicket = 0;
    TImageList *FImages;
};

TfFrameBase *CreateTicketsFrame(QWidget *Parent);
