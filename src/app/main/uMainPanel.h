// TMainPanel: the main window's page area. Where no page covers it, it shows its caption in the middle and, below it,
// a note that says why there is nothing to show.
#pragma once

#include <QString>
#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QString FCaption;
    QString FNote;
};
