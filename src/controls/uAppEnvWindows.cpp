// Saving and restoring window bounds, window state and splitter positions in "catalog.ini".
#include "controls/uAppEnvWindows.h"

#include "core/uAppEnv.h"
#include "core/uSettingsKeys.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

namespace
{

QString WindowKey(const QWidget *form, const QString &name)
{
    return WindowSettingKey(name.isEmpty() ? form->objectName() : name, QString());
}

QString StateText(const QWidget *form)
{
    return form->isMaximized() ? QStringLiteral("Maximized") : QStringLiteral("Normal");
}

int Stretch(const QSplitter *splitter, int index)
{
    const QSizePolicy policy = splitter->widget(index)->sizePolicy();
    return splitter->orientation() == Qt::Horizontal ? policy.horizontalStretch() : policy.verticalStretch();
}

// True when the splitter lies in the window itself, not in a dialog or other window parented to it.
bool InsideWindow(const QWidget *form, const QSplitter *splitter)
{
    const QWidget *widget = splitter->parentWidget();
    while (widget && widget != form && !widget->isWindow())
        widget = widget->parentWidget();
    return widget == form;
}

// A splitter takes part when it is named, shown within the window and has two panes; gives the resized pane or -1.
int ResizedPane(const QWidget *form, const QSplitter *splitter)
{
    if (splitter->objectName().isEmpty() || !InsideWindow(form, splitter) || !splitter->isVisibleTo(form) ||
        splitter->count() < 2)
        return -1;
    int firstFixed = -1;
    bool anyStretch = false;
    for (int i = 0; i < splitter->count(); ++i) {
        if (Stretch(splitter, i) > 0)
            anyStretch = true;
        else if (firstFixed < 0)
            firstFixed = i;
    }
    return anyStretch && firstFixed >= 0 ? firstFixed : 0;
}

QString SplitterKey(const QWidget *form, const QSplitter *splitter)
{
    return WindowKey(form, QString()) + splitter->objectName() + QStringLiteral("/Pos");
}

// Gives the resized pane the wanted size; the neighbouring pane gives or takes the difference, so the splitter keeps
// its size.
void SetPaneSize(QSplitter *splitter, int pane, int wanted)
{
    QList<int> sizes = splitter->sizes();
    if (wanted == sizes.at(pane))
        return;
    const int neighbour = pane + 1 < sizes.size() ? pane + 1 : pane - 1;
    const int available = sizes.at(pane) + sizes.at(neighbour);
    const int size = available > 0 ? qBound(0, wanted, available) : qMax(0, wanted);
    sizes[neighbour] = qMax(0, available - size);
    sizes[pane] = size;
    splitter->setSizes(sizes);
}

// A splitter that has not been shown yet has no pane sizes to adjust (Qt would only keep the proportions): the
// wanted size is applied when it is first shown, by then laid out in its window.
class TPendingPaneSize : public QObject
{
public:
    TPendingPaneSize(QSplitter *splitter, int pane, int wanted) : QObject(splitter), FPane(pane), FWanted(wanted)
    {
        splitter->installEventFilter(this);
    }

    static void Set(QSplitter *splitter, int pane, int wanted)
    {
        // A second restore before the first show replaces the first one's request. (No qobject_cast here: without a
        // meta-object of its own this class would match every child, panes included.)
        const QObjectList children = splitter->children();
        for (QObject *child : children)
            delete dynamic_cast<TPendingPaneSize *>(child);
        new TPendingPaneSize(splitter, pane, wanted);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *splitter = static_cast<QSplitter *>(watched);
            if (FPane < splitter->count())
                SetPaneSize(splitter, FPane, FWanted);
            splitter->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    int FPane, FWanted;
};

// Keeps at least a corner of the window reachable on some screen.
QRect OnScreen(const QRect &bounds)
{
    const QRect grip(bounds.topLeft(), QSize(qMin(bounds.width(), 50), qMin(bounds.height(), 30)));
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(grip))
            return bounds;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return bounds;
    const QRect area = primary->availableGeometry();
    QRect moved(area.topLeft(), bounds.size().boundedTo(area.size()));
    return moved;
}

} // namespace

void SaveFormPosition(QWidget *form, const QString &name)
{
    const QString key = WindowKey(form, name);
    if (!form->isMaximized()) {
        // Left and Top are the frame's position, Width and Height the client size: what move() and resize() take.
        // The normal geometry of a minimized window is a client rectangle, moved here to its frame's position.
        const QRect normal = form->normalGeometry();
        const QRect bounds = form->isMinimized() && normal.isValid()
                                 ? QRect(normal.topLeft() + (form->pos() - form->geometry().topLeft()), normal.size())
                                 : QRect(form->pos(), form->size());
        ConfigWriteInteger(key + QStringLiteral("Left"), bounds.left());
        ConfigWriteInteger(key + QStringLiteral("Top"), bounds.top());
        ConfigWriteInteger(key + QStringLiteral("Width"), bounds.width());
        ConfigWriteInteger(key + QStringLiteral("Height"), bounds.height());
    }
    ConfigWriteString(key + QStringLiteral("WindowState"), StateText(form));

    for (const QSplitter *splitter : form->findChildren<QSplitter *>()) {
        const int pane = ResizedPane(form, splitter);
        if (pane >= 0)
            ConfigWriteInteger(SplitterKey(form, splitter), splitter->sizes().at(pane));
    }
}

void RestoreFormPosition(QWidget *form, const QString &name)
{
    const QString key = WindowKey(form, name);
    const QString state = ConfigReadString(key + QStringLiteral("WindowState"), StateText(form));
    if (state.compare(QStringLiteral("Maximized"), Qt::CaseInsensitive) == 0) {
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    } else {
        const QRect bounds(ConfigReadInteger(key + QStringLiteral("Left"), form->x()),
                           ConfigReadInteger(key + QStringLiteral("Top"), form->y()),
                           ConfigReadInteger(key + QStringLiteral("Width"), form->width()),
                           ConfigReadInteger(key + QStringLiteral("Height"), form->height()));
        const QRect placed = OnScreen(bounds);
        form->move(placed.topLeft());
        form->resize(placed.size());
    }

    const bool updates = form->updatesEnabled();
    form->setUpdatesEnabled(false);
    for (QSplitter *splitter : form->findChildren<QSplitter *>()) {
        const int pane = ResizedPane(form, splitter);
        if (pane < 0)
            continue;
        // Nothing kept: the splitter keeps the window's own division (a splitter not shown yet has no sizes to keep,
        // and reading them as the default would close the pane).
        const int wanted = ConfigReadInteger(SplitterKey(form, splitter), -1);
        if (wanted < 0)
            continue;
        if (splitter->isVisible())
            SetPaneSize(splitter, pane, wanted);
        else
            TPendingPaneSize::Set(splitter, pane, wanted);
    }
    form->setUpdatesEnabled(updates);
}
