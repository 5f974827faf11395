// GoogleTest shows the program's texts and text lists in failure messages as text.
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString &Text, std::ostream *Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

inline void PrintTo(const QStringList &List, std::ostream *Out)
{
    *Out << '{';
    for (int i = 0; i < List.size(); ++i)
        *Out << (i ? ", " : "") << '"' << List[i].toStdString() << '"';
    *Out << '}';
}
