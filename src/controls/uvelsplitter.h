// TVelSplitter: a splitter whose handles are drawn as a thin grey line on the window colour.
#pragma once

#include <QSplitter>
#include <QSplitterHandle>

class TVelSplitterHandle : public QSplitterHandle
{
    Q_OBJECT

public:
    // The line's colour, 0xBBGGRR.
    static constexpr unsigned LineColor = 0xDADADA;

    TVelSplitterHandle(Qt::Orientation Orientation, QSplitter *Parent);

protected:
    void paintEvent(QPaintEvent *Event) override;
};

class TVelSplitter : public QSplitter
{
    Q_OBJECT

public:
    static constexpr int DefaultHandleWidth = 5;

    explicit TVelSplitter(Qt::Orientation Orientation, QWidget *Parent = nullptr);

protected:
    QSplitterHandle *createHandle() override;
};
