// The ticket dialog: session, receivers, sending and the stored post (see uTicketSend.h).
#include "app/dialogs/uTicketSend.h"

#include "controls/htmlmarkup.h"
#include "controls/udialoghtml.h"
#include "core/uAppEnv.h"
#include "core/uConst.h"
#include "core/uLocalQuery.h"
#include "core/uNativeSQLLite3.h"
#include "core/uOrdersData.h"
#include "core/uResourceStrings.h"
#include "core/uServerExchange.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace
{

// Drives the ticket form through a chain of asynchronous server calls: the first show opens a
// device session, an opened session asks for the receivers, their arrival uncovers the form, and
// sending posts the message and stores the confirmed post locally. All these steps share one
// handle, FRequest, so closing cancels whichever step is current. Two panels laid over the form
// show the state: loading, during which sending is refused, and failure, after which only closing
// is left. A refused post gives the form back instead. SetTicket must run before the dialog is
// shown, because the ticket id decides which rows stay visible.
const TResourceString sUnreadable("uticketsend.sunreadable", "Ответ сервера не удалось прочитать.");
const TResourceString sTitle("uticketsend.stitle", "Задать вопрос");
const TResourceString sTo("uticketsend.sto", "Кому:");
const TResourceString sThemeHint("uticketsend.sthemehint", "Укажите тему сообщения");
const TResourceString sTheme("uticketsend.stheme", "Тема:");
const TResourceString sMessage("uticketsend.smessage", "Сообщение:");
const TResourceString sSend("uticketsend.ssend", "Отправить");
const TResourceString sCancel("uticketsend.scancel", "Отмена");
const TResourceString sLoading("uticketsend.sloading", "Получение данных с сервера ...");
const TResourceString sNoTheme("uticketsend.snotheme", "Заполните тему сообщения!");
const TResourceString sNoReceiver("uticketsend.snoreceiver", "Укажите получателя сообщения!");
const TResourceString sNoText("uticketsend.snotext", "Заполните текст сообщения!");
const TResourceString sSending("uticketsend.ssending", "Отправка ...");
const TResourceString sFailureTitle("uticketsend.sfailuretitle", "Связаться с поставщиком сейчас не удалось.");
const TResourceString sNotSentTitle("uticketsend.snotsenttitle", "Сообщение не отправлено.");
const TResourceString sFailureAdvice("uticketsend.sfailureadvice",
                                     "Проверьте подключение к интернету и настройки прокси-сервера (Меню → Сервис → "
                                     "Настройки) и попробуйте еще раз позже. Если ошибка повторяется, сообщите о ней "
                                     "поставщику.");
const TResourceString sClose("uticketsend.sclose", "Закрыть");

// The text shown when an answer could not be read at all (cut short, not JSON).
QString UnreadableAnswerText()
{
    return ConnectionFailedText() + sUnreadable.Text();
}

} // namespace

TfTicketSend::TfTicketSend(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("fTicketSend"));
    setWindowTitle(sTitle.Text());
    // setWindowFlags replaces the whole set, so Qt::Dialog has to be repeated here for the window
    // to stay a dialog.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto *Form = FForm = new QFormLayout;
    Form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cbToLIst = new QComboBox(this);
    cbToLIst->setObjectName(QStringLiteral("cbToLIst"));
    cbToLIst->setEditable(false);
    Form->addRow(sTo.Text(), cbToLIst);
    eThemeText = new QLineEdit(this);
    eThemeText->setObjectName(QStringLiteral("eThemeText"));
    // The line edit cuts typed or pasted text at 500 characters, so SendTicket only has to check
    // that the theme is not blank.
    eThemeText->setMaxLength(500);
    eThemeText->setPlaceholderText(sThemeHint.Text());
    eThemeText->setToolTip(sThemeHint.Text());
    Form->addRow(sTheme.Text(), eThemeText);
    mMessage = new QPlainTextEdit(this);
    mMessage->setObjectName(QStringLiteral("mMessage"));
    mMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Form->addRow(sMessage.Text(), mMessage);

    aSendTicket = new QAction(style()->standardIcon(QStyle::SP_ArrowRight), sSend.Text(), this);
    aSendTicket->setObjectName(QStringLiteral("aSendTicket"));
    connect(aSendTicket, &QAction::triggered, this, &TfTicketSend::SendTicket);
    aClose = new QAction(sCancel.Text(), this);
    aClose->setObjectName(QStringLiteral("aClose"));
    connect(aClose, &QAction::triggered, this, &TfTicketSend::reject);

    bSend = new QPushButton(aSendTicket->icon(), aSendTicket->text(), this);
    // Enter in the theme line therefore sends, while in the message it still inserts a line break,
    // because the text edit takes the key itself.
    bSend->setDefault(true);
    connect(bSend, &QPushButton::clicked, aSendTicket, &QAction::trigger);
    bClose = new QPushButton(aClose->text(), this);
    connect(bClose, &QPushButton::clicked, aClose, &QAction::trigger);
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(bSend);
    Buttons->addWidget(bClose);

    auto *Main = new QVBoxLayout(this);
    Main->addLayout(Form);
    Main->addLayout(Buttons);

    // The panel belongs to no layout, so its geometry is set by hand in ShowLoading and
    // resizeEvent. It needs its own filled background, or the form would show through.
    pLoading = new QLabel(sLoading.Text(), this);
    pLoading->setObjectName(QStringLiteral("pLoading"));
    pLoading->setTextFormat(Qt::PlainText); // also the server's error texts
    pLoading->setAlignment(Qt::AlignCenter);
    pLoading->setWordWrap(true);
    pLoading->setAutoFillBackground(true);
    pLoading->setBackgroundRole(QPalette::Window);
    pLoading->setMargin(20);
    pLoading->raise();

    pFailure = new QWidget(this);
    pFailure->setObjectName(QStringLiteral("pFailure"));
    pFailure->setAutoFillBackground(true);
    pFailure->setBackgroundRole(QPalette::Window);
    auto *FailureLayout = new QVBoxLayout(pFailure);
    FailureLayout->setContentsMargins(20, 16, 20, 8);
    lFailureTitle = new QLabel(sFailureTitle.Text(), pFailure);
    lFailureTitle->setObjectName(QStringLiteral("lFailureTitle"));
    QFont TitleFont = lFailureTitle->font();
    TitleFont.setBold(true);
    lFailureTitle->setFont(TitleFont);
    lFailureTitle->setWordWrap(true);
    lFailureText = new QLabel(pFailure);
    lFailureText->setObjectName(QStringLiteral("lFailureText"));
    lFailureText->setTextFormat(Qt::PlainText); // the server's words as they came
    lFailureText->setWordWrap(true);
    lFailureText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette ReasonColors = lFailureText->palette();
    ReasonColors.setColor(QPalette::WindowText, QColor(0xC0, 0, 0));
    lFailureText->setPalette(ReasonColors);
    lFailureAdvice = new QLabel(sFailureAdvice.Text(), pFailure);
    lFailureAdvice->setObjectName(QStringLiteral("lFailureAdvice"));
    lFailureAdvice->setWordWrap(true);
    for (QLabel *Label : {lFailureTitle, lFailureText, lFailureAdvice})
        FailureLayout->addWidget(Label);
    FailureLayout->addStretch();
    // Children made before the dialog is shown appear together with it, so this panel must be
    // hidden explicitly. The loading panel is left as it is, since the first show starts with it.
    pFailure->hide();

    // The size stays the same when a reply hides the theme and receiver rows.
    setFixedSize(480, 330);
}

TfTicketSend::~TfTicketSend()
{
    // The request callbacks capture this, so the request is cancelled while the members they use
    // still exist. This also covers endings that do not pass through reject().
    FRequest.Cancel();
}

// TicketId is the local row id and is looked up in ticket_post, while TicketSyncId is only passed
// on as the message's parent. The receiver's name is read here because a reply hides the combo box
// that would otherwise supply it. For a new ticket (0) no query runs and the name stays empty,
// even after an earlier call for a reply.
void TfTicketSend::SetTicket(int TicketId, int TicketSyncId, int ReceiverId)
{
    FTicketId = TicketId;
    FTicketSyncId = TicketSyncId;
    FReceiverId = ReceiverId;
    FReceiverName.clear();
    if (TicketId != 0) {
        auto Query = NewOrdersQuery();
        FReceiverName = QueryText(*Query, "select freceiver_name from ticket_post where _id=? limit 1", {TicketId});
    }
}

// isVisible() also depends on the dialog itself, so this is false before the dialog is shown,
// although the panel was never hidden.
bool TfTicketSend::Waiting() const
{
    return pLoading->isVisible();
}

bool TfTicketSend::Failed() const
{
    return pFailure->isVisible();
}

// Ends 6 pixels above the buttons: with bClose at y = 296 in the 480 wide dialog the area is 480 x
// 290. Before the buttons are placed their top may be 0, and max() then gives height 0 instead of
// -6. The failure panel uses this area so that bClose stays reachable; the loading panel takes the
// whole dialog.
QRect TfTicketSend::FormArea() const
{
    return QRect(0, 0, width(), std::max(0, bClose->geometry().top() - 6));
}

void TfTicketSend::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Show events come again, for example when a minimised window is restored. A second session
    // would append the receivers to the list once more.
    if (FStarted)
        return;
    FStarted = true;
    if (cbToLIst->count() > 0)
        cbToLIst->setCurrentIndex(0);
    StartSession();
}

void TfTicketSend::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    pLoading->setGeometry(rect());
    pFailure->setGeometry(FormArea());
}

// raise() is needed because the failure panel was created later and lies higher in the stacking
// order. Only the button is disabled, not aSendTicket, which is why SendTicket asks Waiting()
// itself.
void TfTicketSend::ShowLoading(const QString &Text)
{
    pLoading->setText(Text);
    pLoading->setGeometry(rect());
    pLoading->show();
    pLoading->raise();
    bSend->setEnabled(false);
}

void TfTicketSend::HideLoading()
{
    pLoading->hide();
    bSend->setEnabled(true);
}

// A final state: nothing hides this panel or enables bSend again. Enter moves to the close button,
// whose caption changes from cancelling to closing.
void TfTicketSend::ShowFailure(const QString &Reason)
{
    pLoading->hide();
    lFailureText->setText(Reason);
    pFailure->setGeometry(FormArea());
    pFailure->show();
    pFailure->raise();
    bSend->setEnabled(false);
    bClose->setText(sClose.Text());
    bClose->setDefault(true);
    bClose->setFocus();
}

void TfTicketSend::StartSession()
{
    ShowLoading(sLoading.Text());
    FRequest = StartDeviceSession(ServerTimeout::Short, [this](const TSessionResult &Result) {
        switch (Result.Kind) {
        case TSessionResult::Opened:
            RequestReceivers();
            break;
        case TSessionResult::Failed:
            // A failure without a text of its own gets the general connection message, so the
            // reason label is not left blank.
            ShowFailure(Result.ErrorText.isEmpty() ? ConnectionFailedText() : Result.ErrorText);
            break;
        case TSessionResult::Ignored:
            // No usable session: the dialog keeps waiting; the user can only cancel.
            break;
        }
    });
}

void TfTicketSend::RequestReceivers()
{
    // Only an answer that cannot be read counts as unreadable. A readable one with no receivers
    // still opens the form, and SendTicket then uses receiver "0".
    FRequest = THTTPRequestThread::Create(
        NewTicketReceiverRequest(), [this](THTTPRequestThread *, THTTPRequest *Request, int &, qint64, qint64) {
            const auto Answer = ServerAnswer(*Request, QStringLiteral("get_ticket_receiver"));
            if (!Answer)
                ShowFailure(UnreadableAnswerText());
            else
                ReceiversArrived(*Answer);
        });
}

void TfTicketSend::ReceiversArrived(const nlohmann::ordered_json &Answer)
{
    const QString Error = AnswerText(Answer, "error_text");
    if (!Error.isEmpty()) {
        ShowFailure(Error);
        return;
    }
    const QIcon Picture = style()->standardIcon(QStyle::SP_FileDialogInfoView);
    // Names and ids are appended in step, so the combo box index is also the index into
    // ReceiverIds. Sorting or clearing one without the other would send the ticket to the wrong
    // receiver.
    for (const TTicketReceiver &Receiver : TicketReceivers(Answer)) {
        cbToLIst->addItem(Picture, Receiver.Name);
        ReceiverIds << Receiver.Id;
    }
    if (cbToLIst->count() > 0)
        cbToLIst->setCurrentIndex(0);
    if (FTicketId != 0) {
        // A reply goes to the ticket's receiver: neither theme nor receiver is asked for.
        FForm->setRowVisible(eThemeText, false);
        FForm->setRowVisible(cbToLIst, false);
    }
    HideLoading();
    (FTicketId != 0 ? static_cast<QWidget *>(mMessage) : static_cast<QWidget *>(eThemeText))->setFocus();
}

void TfTicketSend::SendTicket()
{
    if (Waiting())
        return;
    const bool NewTicket = FTicketId == 0;
    // Trimming is for the check alone: three spaces are refused, but " Price " passes and is sent
    // with its spaces.
    if (NewTicket && eThemeText->text().trimmed().isEmpty()) {
        MsgError(sNoTheme.Text());
        eThemeText->setFocus();
        return;
    }
    // A missing choice is an error only when there is something to choose from; an empty list goes
    // on to receiver "0" below.
    if (NewTicket && cbToLIst->count() > 0 && cbToLIst->currentIndex() < 0) {
        MsgError(sNoReceiver.Text());
        cbToLIst->setFocus();
        return;
    }
    if (mMessage->toPlainText().trimmed().isEmpty()) {
        MsgError(sNoText.Text());
        mMessage->setFocus();
        return;
    }
    // The message is built afresh on each attempt, so nothing is left over from a refused one. It
    // is a member because PostAnswered needs it after this method has returned.
    FMessage = TTicketMessage();
    FMessage.TicketId = FTicketId;
    FMessage.ParentSyncId = FTicketSyncId;
    // A reply takes its receiver from SetTicket, with the id as text: 17 becomes "17". A new
    // ticket takes the id at the selected position, so index 2 gives the third entry of
    // ReceiverIds.
    if (!NewTicket) {
        FMessage.Receiver = {QString::number(FReceiverId), FReceiverName};
    } else if (cbToLIst->currentIndex() >= 0 && cbToLIst->currentIndex() < ReceiverIds.size()) {
        FMessage.Receiver = {ReceiverIds.at(cbToLIst->currentIndex()), cbToLIst->currentText()};
    } else {
        // The server offers no receiver: the ticket goes to whoever it chooses.
        FMessage.Receiver = {QStringLiteral("0"), QString()};
    }
    TCustomerRecord Customer;
    // Without a stored customer the message goes out with the CustomerId that TTicketMessage
    // starts with.
    if (LoadCustomer(AppConst->CurrentCustomerId(), Customer))
        FMessage.CustomerId = Customer.SyncId;
    FMessage.Theme = NewTicket ? eThemeText->text() : QString();
    FMessage.Text = mMessage->toPlainText();
    // The form is covered only after all checks have passed, so the early returns above leave it
    // usable.
    ShowLoading(sSending.Text());
    FRequest = THTTPRequestThread::Create(
        NewTicketCreateRequest(FMessage), [this](THTTPRequestThread *, THTTPRequest *Request, int &, qint64, qint64) {
            const auto Answer = ServerAnswer(*Request, QStringLiteral("ticket_create"));
            if (!Answer)
                PostRefused(UnreadableAnswerText());
            else
                PostAnswered(*Answer);
        });
}

// A non-empty error_text means the server refused the post, and nothing is stored. Otherwise the
// id is set before accept(), because ShowTicketSend reads it as soon as exec() returns.
void TfTicketSend::PostAnswered(const nlohmann::ordered_json &Answer)
{
    const QString Error = AnswerText(Answer, "error_text");
    if (!Error.isEmpty()) {
        PostRefused(Error);
        return;
    }
    FNewPostId = StoreTicketPost(Answer, FMessage);
    accept();
}

void TfTicketSend::PostRefused(const QString &Reason)
{
    // The message stays in the form: the user may send it again or keep its text.
    HideLoading();
    // The box shows rich text, so the server's reason is escaped: "a < b" goes in as "a &lt; b"
    // and is displayed as it came.
    MsgError(QStringLiteral("<b>") + sNotSentTitle.Text() + QStringLiteral("</b><br>") + HTMLEscape(Reason) +
             QStringLiteral("<br><br>") + sFailureAdvice.Text());
}

// The cancel button, Esc and the window's close button all end here, so each of them cancels the
// running request before the dialog closes.
void TfTicketSend::reject()
{
    FRequest.Cancel();
    QDialog::reject();
}

bool ShowTicketSend(int &NewPostId, int TicketId, int TicketSyncId, int ReceiverId)
{
    TfTicketSend Dialog(QApplication::activeWindow());
    Dialog.SetTicket(TicketId, TicketSyncId, ReceiverId);
    Dialog.exec();
    // Success is judged by the stored id, not by the dialog's result code. The id is read while
    // Dialog still exists; after a cancel it is -1.
    NewPostId = Dialog.NewPostId();
    return NewPostId != -1;
}
