// The header band of the product detail frames (see uFrameHeader.h).
#include "app/frames/uFrameHeader.h"

#include "controls/htmlmarkup.h"
#include "controls/usHtmlLabel.h"

#include <QBoxLayout>

// Builds the header band of a frame and, separately, the markup for its caption. The panel is a
// child of Frame and the label a child of the panel, so Qt deletes both with Frame and the
// returned struct owns nothing.
TFrameHeader CreateFrameHeader(QWidget *Frame, QBoxLayout *Layout)
{
    TFrameHeader Header;
    Header.pHeader = new QWidget(Frame);
    Header.pHeader->setObjectName(QStringLiteral("pHeader"));
    auto *HeaderLayout = new QHBoxLayout(Header.pHeader);
    HeaderLayout->setContentsMargins(4, 2, 4, 2);
    Header.FrameCaption = new TsHtmlLabel(Header.pHeader);
    Header.FrameCaption->setObjectName(QStringLiteral("FrameCaption"));
    Header.FrameCaption->SetAutoSize(false);
    Header.FrameCaption->setFixedHeight(20);
    HeaderLayout->addWidget(Header.FrameCaption);
    Layout->addWidget(Header.pHeader);
    return Header;
}

QString FrameHeaderCaption(int Icon, const QString &Title)
{
    // The icon number is filled in before the title is appended, so a title containing %1 stays as
    // it is. Icon 5 gives idx:5.
    return QStringLiteral("<p align=\"left\"><IMG src=\"idx:%1\" align=\"middle\"></img><font size=\"9px\"> <b>")
               .arg(Icon) +
           HTMLEscape(Title) + QStringLiteral("</b></font></p>");
}
