// TMainPanel: the main window's page area. Where no page covers it, it shows its caption in the middle and, below it,
// a note that says why there is nothing to show, and under the note a button to try again when one is offered.
#pragma once

#include <QString>
#include <QWidget>

class QPushButton;

class TMainPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TMainPanel(QWidget *Parent = nullptr);

    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    // Plain text; empty shows the caption alone.
    const QString &Note() const { return FNote; }
    void SetNote(const QString &Value);
    // The button under the note; an empty caption hides it.
    void SetRetryCaption(const QString &Value);
    QPushButton *RetryButton() const { return FRetry; }

signals:
    void RetryClicked();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    // Where the note is written.
    QRect NoteRect() const;
    void PlaceRetry();

    QString FCaption;
    QString FNote;
    QPushButton *FRetry;
};
