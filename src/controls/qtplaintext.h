// Outside texts in Qt's own widgets. The rule: a text from the catalog, the server or the user reaches a Qt widget as
// plain text, unless it goes through the program's own HTML view. Qt takes a text that looks like markup for rich
// text, and would then read the pictures and style sheets it names from local files by itself (a pipe it names
// blocks the window for good). Labels show such texts with Qt::PlainText (NewPlainLabel); tool tips and message
// boxes, which have no such setting, get QtPlainText.
#pragma once

#include <QString>

class QLabel;
class QWidget;

// Text that Qt's tooltips and message boxes show as it is: unchanged when Qt reads it as plain text anyway, otherwise
// the same lines as escaped rich text, which names nothing to load.
QString QtPlainText(const QString &Text);
// A label showing Text as plain text, whatever it holds.
QLabel *NewPlainLabel(const QString &Text, QWidget *Parent);
