// The header band of the product detail frames: the panel pHeader holding the caption label FrameCaption, whose
// caption is the frame's title in bold after the frame's icon.
#pragma once

#include <QString>

class QBoxLayout;
class QWidget;
class TImageList;
class TsHtmlLabel;

struct TFrameHeader {
    QWidget *pHeader = nullptr;
    TsHtmlLabel *FrameCaption = nullptr;
};

// Makes the header on Frame and adds it to Layout.
TFrameHeader CreateFrameHeader(QWidget *Frame, QBoxLayout *Layout);
// "<p align="left"><IMG src="idx:Icon" align="middle"></img><font size="9px"> <b>Title</b></font></p>", the title
// escaped.
QString FrameHeaderCaption(int Icon, const QString &Title);
