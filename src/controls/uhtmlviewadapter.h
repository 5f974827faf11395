// THtmlViewAdapter: sets up the HTML viewer of a frame inside one of its panels, wraps page bodies in the program's
// page head and style sheet, and serves the pictures pages ask for: the program's named PNG resources, the disk
// cache, or a download that fills the picture in when it arrives and keeps it in the disk cache.
#pragma once

#include "controls/htmlviewer.h"

#include <QObject>
#include <QPointer>
#include <memory>

class THtmlViewAdapter : public QObject
{
    Q_OBJECT

public:
    // Larger pictures are neither downloaded nor read from the cache.
    static constexpr qint64 MaxPictureBytes = THtmlViewer::MaxPictureBytes;
    static constexpr qint64 MaxPicturePixels = THtmlViewer::MaxPicturePixels;

    // The viewer fills Panel; the adapter belongs to Owner. Creates the process-wide disk cache when there is none.
    THtmlViewAdapter(QObject *Owner, QWidget *Panel);
    // Frees the viewer. Downloads still running go on; their pictures are then dropped.
    ~THtmlViewAdapter() override;

    THtmlViewer *Viewer() const { return FViewer; }
    // Rules the owning frame adds to the page style sheet.
    QString ExtraStyleSheet;

    // Shows Body in the program's page; an empty body shows an empty white page without scroll bars.
    void LoadHTML(const QString &Body);
    void Clear() { LoadHTML(QString()); }
    // The page text LoadHTML shows for Body.
    QString PageText(const QString &Body) const;

private:
    THtmlViewer::TImageAnswer ImageRequest(const QString &Source, QByteArray &Data);
    void StartDownload(const QString &Source);
    void PictureArrived(const QString &Source, const QByteArray &Data);

    QPointer<THtmlViewer> FViewer;
    std::shared_ptr<int> FAlive = std::make_shared<int>(0); // expires with the adapter
};

// True for bytes that decode as a picture of a sensible size.
bool IsAcceptablePicture(const QByteArray &Data);
