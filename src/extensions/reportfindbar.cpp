// The report preview's find bar.
#include "extensions/reportfindbar.h"

#include "core/uResourceStrings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace
{

// Lays out the search field, buttons, case box and message label in one row and turns clicks and
// keys into two signals. It does no searching: FindRequested carries just the direction, and
// whoever handles it reads Text() and MatchCase() and reports a miss through SetNotFound. Enter
// and Escape in the field take the same paths as the buttons, by way of eventFilter.
const TResourceString sFind("reportfindbar.sfind", "Найти:");
const TResourceString sNext("reportfindbar.snext", "Далее");
const TResourceString sPrior("reportfindbar.sprior", "Назад");
const TResourceString sNextHint("reportfindbar.snexthint", "Следующее место (Enter, F3)");
const TResourceString sPriorHint("reportfindbar.spriorhint", "Предыдущее место (Shift+Enter, Shift+F3)");
const TResourceString sMatchCase("reportfindbar.smatchcase", "С учётом регистра");
const TResourceString sNotFound("reportfindbar.snotfound", "Не найдено");
const TResourceString sCloseHint("reportfindbar.sclosehint", "Скрыть поиск (Esc)");

} // namespace

TReportFindBar::TReportFindBar(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("FindBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    auto *caption = new QLabel(sFind.Text(), this);
    layout->addWidget(caption);
    FText = new QLineEdit(this);
    FText->setObjectName(QStringLiteral("FindText"));
    FText->setClearButtonEnabled(true);
    FText->setMinimumWidth(200);
    // Key presses pass through eventFilter before the line edit sees them, but just while this
    // field has the focus.
    FText->installEventFilter(this);
    caption->setBuddy(FText);
    layout->addWidget(FText, 1);
    // Appends each button to the layout as it is made, so the order of the calls is the order on
    // screen.
    const auto button = [this, layout](const QString &Name, const QString &Text, const QString &Hint) {
        auto *tool = new QToolButton(this);
        tool->setObjectName(Name);
        tool->setText(Text);
        tool->setToolTip(Hint);
        tool->setAutoRaise(true);
        layout->addWidget(tool);
        return tool;
    };
    FPrior = button(QStringLiteral("FindPrior"), sPrior.Text(), sPriorHint.Text());
    FNext = button(QStringLiteral("FindNext"), sNext.Text(), sNextHint.Text());
    FCase = new QCheckBox(sMatchCase.Text(), this);
    FCase->setObjectName(QStringLiteral("FindCase"));
    layout->addWidget(FCase);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("FindStatus"));
    FStatus->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addWidget(FStatus);
    layout->addStretch(0);
    QToolButton *close = button(QStringLiteral("FindClose"), QString(), sCloseHint.Text());
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    connect(FPrior, &QToolButton::clicked, this, [this] { emit FindRequested(false); });
    connect(FNext, &QToolButton::clicked, this, [this] { emit FindRequested(true); });
    // A miss concerns the text that was searched for, so any edit removes the message.
    connect(FText, &QLineEdit::textChanged, this, [this] { SetNotFound(false); });
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        emit Closed();
    });
}

QString TReportFindBar::Text() const
{
    return FText->text();
}

bool TReportFindBar::MatchCase() const
{
    return FCase->isChecked();
}

// When the bar is already visible, this just returns the cursor to the field, ready for typing
// over the old text.
void TReportFindBar::Open()
{
    show();
    FText->setFocus(Qt::ShortcutFocusReason);
    FText->selectAll();
}

void TReportFindBar::SetNotFound(bool NotFound)
{
    FStatus->setText(NotFound ? sNotFound.Text() : QString());
}

bool TReportFindBar::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FText && Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Plain Enter sends true (forward), Shift+Enter sends false.
            emit FindRequested(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            hide();
            emit Closed();
            // Consuming Escape keeps it from travelling on to the parent widgets, where a dialog
            // would close on it.
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}
