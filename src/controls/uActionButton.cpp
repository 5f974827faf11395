// Actions and their buttons (see uActionButton.h).
#include "controls/uActionButton.h"

#include <QAction>
#include <QPushButton>
#include <QWidget>

// The caption's text and Owner's parentage are set at construction, so the action is deleted
// together with Owner.
QAction *NewAction(QWidget *Owner, const char *Name, const QString &Caption, const QKeySequence &Shortcut)
{
    auto *Action = new QAction(Caption, Owner);
    Action->setObjectName(QString::fromLatin1(Name));
    if (!Shortcut.isEmpty()) {
        Action->setShortcut(Shortcut);
        // The shortcut fires while the window that holds Owner is active.
        Action->setShortcutContext(Qt::WindowShortcut);
    }
    // Parentage alone does not make the shortcut work; Qt matches it through the widgets an action
    // was added to.
    Owner->addAction(Action);
    return Action;
}

QPushButton *NewActionButton(QWidget *Parent, QAction *Action, const char *Name)
{
    auto *Button = new QPushButton(Action->text(), Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    Button->setEnabled(Action->isEnabled());
    // Only hiding needs a call: a child not hidden explicitly appears with its parent.
    if (!Action->isVisible())
        Button->hide();
    QObject::connect(Action, &QAction::changed, Button, [Button, Action] {
        Button->setText(Action->text());
        Button->setEnabled(Action->isEnabled());
        Button->setVisible(Action->isVisible());
    });
    // Action is the context object, so a button that outlives it clicks without effect.
    QObject::connect(Button, &QPushButton::clicked, Action, [Action] { Action->trigger(); });
    return Button;
}
