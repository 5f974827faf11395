// Findings of the screen walk that are known and being mended elsewhere: the walk prints them as known and does not
// count them, so that it passes while they are mended. Each entry names what it stands for; an entry goes once its
// finding is gone.
#pragma once

#include <QString>

// Whether a finding line ("KIND: SCREEN: WIDGET: TEXT") is a known one.
bool KnownFinding(const QString &Line);
