// TfAppLogo: the splash window shown while the catalog window is built: the catalog's title and its logo picture on
// a light gradient; it closes itself 2 s after it was shown.
#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;
class QTimer;
class TsHtmlLabel;

class TfAppLogo : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ShowMs = 2000;

    explicit TfAppLogo(QWidget *Parent = nullptr);

    // Loads the catalog's logo (the built-in picture stays when there is none or it cannot be read), shows the
    // catalog's title and starts the timer; showing does it by itself.
    void FormShow();
    // Closes (hides) the window.
    void TimerTimer();

    QWidget *PLOGO;
    TsHtmlLabel *LabelTitle;
    QLabel *LogoImage;
    QTimer *Timer;

protected:
    void showEvent(QShowEvent *Event) override;
};

// The picture the splash shows when the catalog brings no logo of its own.
QPixmap BuiltInLogoPicture();
