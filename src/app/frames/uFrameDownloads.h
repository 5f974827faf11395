// TfFrameDownloads: the content frame of the files attached to orders, as a page with a download or open link per
// file; for all orders on the documents page, or for one order in the order window. Frame message 107 rebuilds it.
#pragma once

#include "app/frames/uFrameBase.h"

class THtmlViewer;

class TfFrameDownloads : public TfFrameBase
{
    Q_OBJECT

public:
    explicit TfFrameDownloads(QWidget *Parent = nullptr, int OrderId = 0);

    void Notify(int Code, QObject *Data) override;
    int GetIntValue(const QString &Name) override;

    // Rebuilds the page from the local store.
    void BuildPage();
    void LinkClicked(const QString &Href);

    int OrderFilter() const { return FOrderFilter; }
    int FileCount() const { return FFileCount; }

    THtmlViewer *Viewer;

private:
    int FOrderFilter = 0;
    int FFileCount = 0;
};

TfFrameBase *CreateDownloadsFrame(QWidget *Parent, int OrderId);
