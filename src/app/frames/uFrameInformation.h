// TfFrameInformation: the content frame of the supplier's news and information: a paged list of the items held
// locally and single items, shown through the HTML view adapter, with the program routes of their links handled
// here; new and changed items are fetched from the server once when the frame opens.
#pragma once

#include "app/frames/uFrameBase.h"

#include <QUrl>
#include <memory>

class QAction;
class THtmlViewAdapter;
class TNativeQueryJSON;

class TfFrameInformation : public TfFrameBase
{
    Q_OBJECT

public:
    // The adapter's extra style rules of the news pages.
    static const QString NewsStyleSheet;

    explicit TfFrameInformation(QWidget *Parent = nullptr);
    ~TfFrameInformation() override;

    // Counts the items, shows the first list page and asks the server for news.
    void Open();
    // Follows a link of the pages (and "Назад").
    void LinkClicked(const QString &Href);
    // Asks the server for changes (a running request is dropped).
    void RequestNews(int Start, int Limit);

    const QString &CurrentUrl() const { return FCurrentUrl; }
    const QString &PreviousUrl() const { return FPreviousUrl; }
    int TotalCount() const { return FTotalCount; }
    bool Requesting() const;
    THtmlViewAdapter *Adapter() const { return FAdapter; }

    QWidget *ORDERS_TOOLBAR;
    QAction *aBack;
    QWidget *PHTMLViewer;

private:
    void NewsLoaded(TNativeQueryJSON *Query);
    void ShowList(int Page);
    void ShowItem(int ContentId);

    QString FCurrentUrl;
    QString FPreviousUrl;
    int FTotalCount = 0;
    bool FRequesting = false;
    std::unique_ptr<TNativeQueryJSON> NewsQuery;
    THtmlViewAdapter *FAdapter;
};

TfFrameBase *CreateInformationFrame(QWidget *Parent);
