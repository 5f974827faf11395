// The find bar of the report preview: the text to find, next and previous, letter case, and what the last search
// found. Enter finds the next place, Shift+Enter the one before, Esc hides the bar.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

class TReportFindBar : public QWidget
{
    Q_OBJECT

public:
    explicit TReportFindBar(QWidget *Parent = nullptr);

    QString Text() const;
    bool MatchCase() const;
    // Shows the bar and puts the cursor in its text, all of it selected.
    void Open();
    // Tells the user that the last search found nothing (or clears that).
    void SetNotFound(bool NotFound);

signals:
    void FindRequested(bool Forward);
    void Closed();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QLineEdit *FText;
    QToolButton *FPrior;
    QToolButton *FNext;
    QCheckBox *FCase;
    QLabel *FStatus;
};
