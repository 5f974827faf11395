// Outside texts in Qt's own labels, tooltips and message boxes: Qt takes a text that looks like markup for rich text,
// and would then read the pictures and style sheets it names from local files by itself.
#pragma once

#include <QString>

// Text that Qt's labels, tooltips and message boxes show as it is: unchanged when Qt reads it as plain text anyway,
// otherwise the same lines as escaped rich text, which names nothing to load.
QString QtPlainText(const QString &Text);
