// Tests of the programs' application object: it is the running application of widget tests, and an exception thrown
// while a widget handles an event reaches the one exception handler instead of ending the program.
#include "controls/uApplication.h"
#include "platform/uExceptions.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace
{

class TThrowingWidget : public QWidget
{
protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw EFormatError("Повреждённый пакет");
        return QWidget::event(e);
    }
};

TEST(CatalogApplicationTest, WidgetExceptionsReachTheHandler)
{
    ASSERT_NE(qobject_cast<TCatalogApplication *>(QCoreApplication::instance()), nullptr);
    QStringList messages;
    SetExceptionHandler([&](std::exception_ptr error) { messages << ExceptionMessage(error); });
    TThrowingWidget widget;
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&widget, &event));
    SetExceptionHandler({});
    EXPECT_EQ(messages, QStringList{"Повреждённый пакет"});
}

} // namespace
