// Translation of the program's windows (see uFormTranslation.h).
#include "controls/uFormTranslation.h"

#include "core/uveltranslator.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace
{

// Dynamic property on a window that holds the address of the translator it was last translated by.
const char TranslatedBy[] = "_translatedBy";

// Translates each window the first time it is shown under the installed translator.
class TShowWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // The filter is on the application, so it receives the events of all its objects; the
        // widget check must come before the cast.
        if (Event->type() == QEvent::Show && Watched->isWidgetType()) {
            auto *Widget = static_cast<QWidget *>(Watched);
            if (Widget->isWindow())
                TranslateWindow(Widget);
        }
        // The event is never swallowed; the window still handles its own show.
        return false;
    }
};

} // namespace

void TranslateWindow(QWidget *Window)
{
    const auto Translator = CurrentFormTranslator();
    if (!Translator || !Window)
        return;
    // The address serves as an identity: another translator gives another key, so the window is
    // translated again, while showing it twice under the same one does nothing.
    const auto Key = quintptr(Translator.get());
    if (Window->property(TranslatedBy).value<quintptr>() == Key)
        return;
    // Marked before translating, so a show event raised during TranslateForm does not start a
    // second translation.
    Window->setProperty(TranslatedBy, QVariant::fromValue(Key));
    Translator->TranslateForm(Window);
}

void InstallFormTranslation(QApplication *Application)
{
    // The application owns the watch and deletes it.
    Application->installEventFilter(new TShowWatch(Application));
    SetFormTranslationHooks(
        [] {
            for (QWidget *Window : QApplication::topLevelWidgets())
                TranslateWindow(Window);
        },
        [](const QObject *Object) {
            // A window's popup menus are its own parts.
            return Object->isWidgetType() && static_cast<const QWidget *>(Object)->isWindow() &&
                   !Object->inherits("QMenu");
        });
}
