// The account windows' shared parts (see uAccountDialog.h).
#include "app/dialogs/uAccountDialog.h"

#include "app/dialogs/uDialogImages.h"
#include "app/main/uAppSetup.h"
#include "controls/uEditBtnEx.h"
#include "controls/uImageList.h"
#include "controls/usHtmlLabel.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

// Built on the first call and constant from then on. The dialogs keep pointers to its elements in
// FContacts, so the list must not be changed or rebuilt at run time.
const std::vector<TContactRow> &ContactRows()
{
    static const std::vector<TContactRow> Rows = {
        {"eCompany", "lCompany", "Организация:", TLocalConst::RequiredCompany, "ООО «Ромашка»"},
        {"eInn", "lInn", "ИНН:", TLocalConst::RequiredTaxNumber, "7701234567"},
        {"eName", "lName", "Ф.И.О.:", TLocalConst::RequiredName, "Иванов Иван Иванович"},
        {"eCity", "lCity", "Город:", TLocalConst::RequiredCity, "Москва"},
        {"ePhone", "lPhone", "Телефон:", TLocalConst::RequiredPhone, "номер телефона"},
    };
    return Rows;
}

TfAccountDialog::TfAccountDialog(QWidget *Parent) : QDialog(Parent), FImages(new TImageList(16, 16, this))
{
    // The order of these two calls sets the picture numbers: the first becomes PictureEmail (0),
    // the second PicturePassword (1).
    FImages->Add(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
    FImages->Add(QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(16, 16));
}

TfAccountDialog::~TfAccountDialog()
{
    // Covers a window destroyed without passing through done(), for example by its parent.
    FRequest.Cancel();
}

void TfAccountDialog::done(int Result)
{
    // An answer must never reach a window that is gone.
    FRequest.Cancel();
    // Dropping the reference also makes Busy() false.
    FRequest = TRequestThreadRef();
    QDialog::done(Result);
}

TsHtmlLabel *TfAccountDialog::NewTitle(const QString &Text)
{
    auto *Label = new TsHtmlLabel(this);
    Label->setObjectName(QStringLiteral("lTitle"));
    // Text goes in as markup, so a caller with plain text must escape it first.
    Label->SetCaption(QStringLiteral("<font size=\"14px\"><b>") + Text + QStringLiteral("</b></font>"));
    return Label;
}

TsHtmlLabel *TfAccountDialog::NewCaption(const char *Name, const QString &Text)
{
    auto *Label = new TsHtmlLabel(this);
    Label->setObjectName(QString::fromLatin1(Name));
    Label->SetCaption(Text);
    return Label;
}

TEditButtonEx *TfAccountDialog::NewEntry(const char *Name, int Picture, const QString &Hint)
{
    auto *Entry = new TEditButtonEx(this);
    Entry->setObjectName(QString::fromLatin1(Name));
    Entry->SetImages(FImages);
    if (Picture >= 0)
        Entry->SetGlyph(FImages->Pixmap(Picture));
    else
        Entry->SetButtonWidth(0);
    // Keeps the Tab key moving from field to field without stopping at the buttons.
    Entry->GetButton()->setFocusPolicy(Qt::NoFocus);
    if (!Hint.isEmpty())
        Entry->SetTextHint(Hint);
    Entry->setMinimumWidth(200);
    // Each edit re-evaluates the commands, so the derived window's UpdateActions decides from the
    // current texts.
    connect(Entry, &TEditButtonEx::TextChanged, this, [this] { UpdateActions(); });
    return Entry;
}

TsHtmlLabel *TfAccountDialog::NewLink(const char *Name, int Picture, const QString &Text)
{
    auto *Link = new TsHtmlLabel(this);
    Link->setObjectName(QString::fromLatin1(Name));
    Link->SetImages(ToolbarImages16());
    // The number is filled in first and Text last, so a percent sign followed by a digit in Text
    // is not taken for a placeholder.
    Link->SetCaption(
        QStringLiteral("<IMG src=\"idx:%1\" align=\"middle\"></img> <a href=\"link\">%2</a>").arg(Picture).arg(Text));
    Link->setCursor(Qt::PointingHandCursor);
    return Link;
}

TsHtmlLabel *TfAccountDialog::NewProxyLink()
{
    TsHtmlLabel *Link = NewLink("velWWW", ToolbarImage::Web, QStringLiteral("Настройка прокси-сервера"));
    connect(Link, &TsHtmlLabel::LinkClicked, this, [] { ShowAppSetupProxy(); });
    return Link;
}

// Row advances only for rows that are shown, which leaves no gaps. Starting at 2 with only company
// and phone switched on, they land in rows 2 and 3 and the result is 4.
int TfAccountDialog::AddContactRows(QGridLayout *Layout, int Row, bool WithHints)
{
    for (const TContactRow &Contact : ContactRows()) {
        if (AppConst->CustomerFieldRequired(Contact.Shown) != 1)
            continue;
        TsHtmlLabel *Caption = NewCaption(Contact.Label, QString::fromUtf8(Contact.Caption));
        TEditButtonEx *Entry = NewEntry(Contact.Name, -1, WithHints ? QString::fromUtf8(Contact.Hint) : QString());
        Layout->addWidget(Caption, Row, 0, Qt::AlignVCenter);
        Layout->addWidget(Entry, Row, 1);
        // Holds shown rows only, so code that walks FContacts never meets a contact without an
        // entry.
        FContacts.emplace_back(&Contact, Entry);
        ++Row;
    }
    return Row;
}

void TfAccountDialog::SetRequest(THTTPRequestThread *Thread)
{
    // Stored before UpdateActions runs, so that it already sees Busy() as true and turns the
    // commands off.
    FRequest = TRequestThreadRef(Thread);
    UpdateActions();
}

void TfAccountDialog::RequestDone()
{
    // The reference is let go without a cancel, unlike in done(), and before UpdateActions, which
    // then finds the window idle and can enable its commands again.
    FRequest = TRequestThreadRef();
    UpdateActions();
}
