// Outside texts made safe for Qt's automatic rich text detection.
#include "controls/qtplaintext.h"

#include <QTextDocument>

QString QtPlainText(const QString &Text)
{
    if (!Qt::mightBeRichText(Text))
        return Text;
    return Qt::convertFromPlainText(Text, Qt::WhiteSpaceNormal);
}
