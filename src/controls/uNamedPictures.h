// Pictures compiled into the program and looked up by name (any letter case): the button glyphs of the entry
// controls and the grid, drawn once when first asked for.
#pragma once

#include <QPixmap>
#include <QString>

// The picture registered under Name; a null pixmap when there is none.
QPixmap NamedPicture(const QString &Name);
// Registers (or replaces) a picture under Name.
void RegisterNamedPicture(const QString &Name, const QPixmap &Picture);
