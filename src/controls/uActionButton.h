// Actions of a window and the buttons that show them: a button takes its action's caption, enabled state and
// visibility, and runs the action when clicked.
#pragma once

#include <QKeySequence>
#include <QString>

class QAction;
class QPushButton;
class QWidget;

// A named action of Owner (its shortcut works while Owner has the focus).
QAction *NewAction(QWidget *Owner, const char *Name, const QString &Caption, const QKeySequence &Shortcut = {});
// A named button on Parent that shows Action.
QPushButton *NewActionButton(QWidget *Parent, QAction *Action, const char *Name);
