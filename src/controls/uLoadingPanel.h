// The panel that covers a grid while it loads: an animated picture and "Загрузка", or the error of a failed load.
#pragma once

#include "controls/uImageList.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class TLoadingPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TLoadingPanel(QWidget *Parent);

    // The loading text: "Загрузка".
    static QString LoadingText();

    const QString &Text() const { return FText; }
    void SetText(const QString &Value);
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *Value) { FImages = Value; }
    int ImageIndex() const { return FImageIndex; }
    // The markup painted: a small blank, the current picture and the text in bold.
    QString Markup() const;
    // Repaints every 100 ms while animating.
    void StartAnimation();
    void StopAnimation();
    bool Animating() const { return FTimer.isActive(); }

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QString FText;
    QPointer<TImageList> FImages;
    int FImageIndex = 0;
    QTimer FTimer;
};
