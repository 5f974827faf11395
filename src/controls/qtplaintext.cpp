// Outside texts shown by Qt's own widgets as plain text.
#include "controls/qtplaintext.h"

#include <QLabel>
#include <QTextDocument>

QString QtPlainText(const QString &Text)
{
    if (!Qt::mightBeRichText(Text))
        return Text;
    return Qt::convertFromPlainText(Text, Qt::WhiteSpaceNormal);
}

QLabel *NewPlainLabel(const QString &Text, QWidget *Parent)
{
    auto *Label = new QLabel(Parent);
    Label->setTextFormat(Qt::PlainText);
    Label->setText(Text);
    return Label;
}
