// The tickets frame: list, conversation and the actions that write tickets (see uFrameTickets.h).
#include "app/frames/uFrameTickets.h"

#include "app/dialogs/uTicketSend.h"
#include "controls/htmlviewer.h"
#include "controls/uAppEnvWindows.h"
#include "controls/uImageList.h"
#include "controls/uVTGrid.h"
#include "core/uAppEnv.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "core/uResourceStrings.h"
#include "core/uTicketPage.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

const TResourceString sNewTicket("uframetickets.snewticket", "Новый вопрос");
const TResourceString sBackToList("uframetickets.sbacktolist", "К списку вопросов");
const TResourceString sReplyTicket("uframetickets.sreplyticket", "Ответить");
const TResourceString sOpenTicket("uframetickets.sopenticket", "Открыть");

} // namespace

namespace
{

// The button takes icon, text and enabled state from its action, so UpdateActions needs to deal
// with the actions only. The toolbar must have its layout before the call.
QToolButton *ToolbarButton(QWidget *Toolbar, QAction *Action)
{
    auto *Button = new QToolButton(Toolbar);
    Button->setDefaultAction(Action);
    Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Button->setAutoRaise(true);
    Button->setIconSize(QSize(32, 32));
    Toolbar->layout()->addWidget(Button);
    return Button;
}

} // namespace

TfFrameTickets::TfFrameTickets(QWidget *Parent) : TfFrameBase(Parent)
{
    setObjectName(QStringLiteral("fFrameTickets"));
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    ORDERS_TOOLBAR = new QWidget(this);
    ORDERS_TOOLBAR->setObjectName(QStringLiteral("ORDERS_TOOLBAR"));
    auto *Bar = new QHBoxLayout(ORDERS_TOOLBAR);
    Bar->setContentsMargins(2, 2, 2, 2);
    QStyle *Style = style();
    aNewTicket = new QAction(Style->standardIcon(QStyle::SP_FileIcon), sNewTicket.Text(), this);
    aBackToList = new QAction(Style->standardIcon(QStyle::SP_ArrowBack), sBackToList.Text(), this);
    aReplyTicket = new QAction(Style->standardIcon(QStyle::SP_DialogApplyButton), sReplyTicket.Text(), this);
    // This action gets no toolbar button. A double click in the grid triggers it, and since a
    // disabled QAction ignores trigger(), the rules in UpdateActions hold there too.
    aOpenTicket = new QAction(sOpenTicket.Text(), this);
    aNewTicket->setObjectName(QStringLiteral("aNewTicket"));
    aBackToList->setObjectName(QStringLiteral("aBackToList"));
    aReplyTicket->setObjectName(QStringLiteral("aReplyTicket"));
    aOpenTicket->setObjectName(QStringLiteral("aOpenTicket"));
    ToolbarButton(ORDERS_TOOLBAR, aNewTicket);
    ToolbarButton(ORDERS_TOOLBAR, aBackToList);
    ToolbarButton(ORDERS_TOOLBAR, aReplyTicket);
    Bar->addStretch();
    Layout->addWidget(ORDERS_TOOLBAR);

    // The first column shows the ticket picture on every row.
    FImages = new TImageList(16, 16, this);
    FImages->Add(Style->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(16, 16));

    Grid = new TVTGrid(this);
    Grid->setObjectName(QStringLiteral("tickets"));
    // Only posts without a parent are listed, one row per conversation, with the highest id first.
    // The replies appear in the conversation page.
    Grid->SetSQL(
        QStringLiteral("select tp.* from  ticket_post  tp where tp._id<>0 and tp.fparent_id=0 order by tp._id desc"));
    // The grid asks for its query object here, which makes it read through NewOrdersQuery.
    Grid->OnCreateNativeQuery = [](TVTGridDataThread &, std::unique_ptr<TNativeQuery> &Query) {
        Query = NewOrdersQuery();
    };
    Grid->OnAfterDataLoad = [this](TVTGrid &) {
        // The field's position is looked up once per load, so painting can use an index instead of
        // searching by name for every cell.
        SyncStateIndex = Grid->FieldIndexByName(QStringLiteral("fsync_state"));
        UpdateActions();
    };
    Grid->OnFocusChange = [this](TVTGrid &, TVTGridDataClass *, int) { UpdateActions(); };
    // Tickets the server changed since they were last opened are bold.
    Grid->OnPainTextData = [this](TVTGrid &, int, TVTGridDataClass *Data, int, QPainter &Canvas) {
        // A negative index means the field's position is not known, and the row is then painted in
        // the normal font.
        if (Data && SyncStateIndex >= 0 && Data->AsInteger(SyncStateIndex) == 1) {
            QFont Font = Canvas.font();
            Font.setBold(true);
            Canvas.setFont(Font);
        }
    };
    Grid->SetImages(FImages);
    Grid->OnDataImageIndex = [](TVTGrid &, TVTGridDataClass *, int Column, int &ImageIndex, TImageList *&) {
        if (Column == 0)
            ImageIndex = 0;
    };
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { aOpenTicket->trigger(); });
    Layout->addWidget(Grid, 1);

    PHTMLViewer = new QWidget(this);
    PHTMLViewer->setObjectName(QStringLiteral("PHTMLViewer"));
    auto *ViewerLayout = new QVBoxLayout(PHTMLViewer);
    ViewerLayout->setContentsMargins(0, 0, 0, 0);
    Viewer = new THtmlViewer(PHTMLViewer);
    Viewer->setObjectName(QStringLiteral("Viewer"));
    Viewer->document()->setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    Viewer->document()->setDefaultStyleSheet(QStringLiteral("pre, code, tt {font-family: \"Courier New\";}"));
    Viewer->setFrameShape(QFrame::Box);
    Viewer->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Viewer->setBackgroundRole(QPalette::Base);
    ViewerLayout->addWidget(Viewer);
    // The viewer's hidden flag is the frame's only record of which page is shown:
    // ConversationShown reads it, and ShowTicket and BackToList change it together with the
    // grid's.
    PHTMLViewer->hide();
    Layout->addWidget(PHTMLViewer, 1);

    connect(aOpenTicket, &QAction::triggered, this, &TfFrameTickets::OpenTicket);
    connect(aBackToList, &QAction::triggered, this, &TfFrameTickets::BackToList);
    // New and reply share one slot. WriteTicket tells them apart by the page shown, which agrees
    // with the actions because UpdateActions enables only one of the two at a time.
    connect(aNewTicket, &QAction::triggered, this, &TfFrameTickets::WriteTicket);
    connect(aReplyTicket, &QAction::triggered, this, &TfFrameTickets::WriteTicket);

    // Loading comes last because it ends in UpdateActions, which needs the grid, the viewer panel
    // and all four actions.
    LoadList();
}

// The child widgets are destroyed after this body, in the QWidget destructor, so the grid is still
// there to have its settings saved.
TfFrameTickets::~TfFrameTickets()
{
    UnloadList();
}

// FocusId is the ticket to focus after loading; callers without one pass -1. The actions are
// updated here for the moment and again in OnAfterDataLoad, when the records have arrived.
void TfFrameTickets::LoadList(int FocusId)
{
    ApplyGridView(true, *Grid, ViewId);
    Grid->RefreshData(FocusId);
    UpdateActions();
}

void TfFrameTickets::UnloadList()
{
    // The settings are saved before closing, and only from a grid with loaded data, so a second
    // call in a row does not save again.
    if (Grid->DataLoaded())
        SaveGridSettings(*Grid, ViewId);
    Grid->CloseData();
}

bool TfFrameTickets::ConversationShown() const
{
    // isHidden looks at the panel's own flag. isVisible would also be false while the whole frame
    // is not on screen, and the conversation would be taken for the list.
    return !PHTMLViewer->isHidden();
}

void TfFrameTickets::UpdateActions()
{
    const bool Conversation = ConversationShown();
    aOpenTicket->setEnabled(!Conversation && Grid->DataLoaded() && Grid->GetRecordCount() > 0 &&
                            Grid->FocusedData() != nullptr);
    aBackToList->setEnabled(Conversation);
    aNewTicket->setEnabled(!Conversation);
    aReplyTicket->setEnabled(Conversation);
}

void TfFrameTickets::ShowTicket(int TicketId, bool MarkRead)
{
    // The state is cleared only on request: opening a changed ticket asks for it, while redrawing
    // after one's own reply does not.
    if (MarkRead)
        ClearTicketPostSyncState(TicketId);
    FShownTicket = TicketId;
    Viewer->LoadFromString(BuildTicketPage(TicketId));
    PHTMLViewer->show();
    Grid->hide();
    // This has to follow show() and hide(), because the actions are derived from the panel's flag.
    UpdateActions();
}

void TfFrameTickets::OpenTicket()
{
    if (!Grid->FocusedData())
        return;
    ShowTicket(Grid->FocusedAsInteger(QStringLiteral("_id")),
               Grid->FocusedAsInteger(QStringLiteral("fsync_state")) == 1);
}

void TfFrameTickets::BackToList()
{
    PHTMLViewer->hide();
    Grid->show();
    // OpenTicket cleared the stored state but not the grid's row, which would stay bold. Setting
    // the row's value to 0 spares a reload of the list.
    if (Grid->FocusedData() && SyncStateIndex >= 0)
        Grid->SetFocusedAsInteger(QStringLiteral("fsync_state"), 0);
    Grid->setFocus();
    UpdateActions();
}

void TfFrameTickets::WriteTicket()
{
    // The login check is optional: without a handler writing goes ahead, and a handler that
    // returns false cancels it.
    if (OnEnsureLogin && !OnEnsureLogin())
        return;
    // Three zeros stand for a new ticket. In a conversation the ids come from the focused row,
    // which still belongs to the open ticket although the grid is hidden.
    int TicketId = 0, TicketSyncId = 0, ReceiverId = 0;
    if (ConversationShown() && Grid->FocusedData()) {
        TicketId = Grid->FocusedAsInteger(QStringLiteral("_id"));
        TicketSyncId = Grid->FocusedAsInteger(QStringLiteral("fsync_id"));
        ReceiverId = Grid->FocusedAsInteger(QStringLiteral("freceiver_id"));
    }
    int NewPostId = -1;
    if (!ShowTicketSend(NewPostId, TicketId, TicketSyncId, ReceiverId))
        return;
    if (ConversationShown())
        ShowTicket(TicketId, false);
    UnloadList();
    // With a conversation open, its ticket is focused in the reloaded list, so going back lands on
    // the right row and a further reply reads the right ids.
    LoadList(ConversationShown() ? FShownTicket : -1);
}

void TfFrameTickets::Notify(int Code, QObject *Data)
{
    if (Code != fmTicketsChanged) {
        TfFrameBase::Notify(Code, Data);
        return;
    }
    // A ticket on screen counts as read, so its state is cleared while the page is rebuilt. This
    // comes before the reload, so that the list is read with the state already cleared.
    if (ConversationShown())
        ShowTicket(FShownTicket, true);
    UnloadList();
    LoadList(ConversationShown() ? FShownTicket : -1);
}

// Callers get the frame as its base class and need not know the concrete type. The frame belongs
// to Parent under Qt's ownership rules.
TfFrameBase *CreateTicketsFrame(QWidget *Parent)
{
    return new TfFrameTickets(Parent);
}
