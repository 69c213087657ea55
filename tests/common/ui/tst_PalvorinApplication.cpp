#include "ui/MessageBoxes.h"
#include "ui/PalvorinApplication.h"

#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

struct Shown
{
    MessageBoxes::Icon icon;
    QString caption;
    QString text;
};

QList<Shown> &shown()
{
    static QList<Shown> list;
    return list;
}

// A window part whose event handler fails the way a database error does, or with something
// that is no std::exception at all. (A custom event: Qt's own mouse delivery is not
// exception-safe and leaks its event copies when a handler throws through it.)
class FailingWidget : public QWidget
{
public:
    enum class Failure { None, Standard, Other };
    static constexpr QEvent::Type Work{QEvent::User};
    Failure failure{Failure::None};
    int handled{0};

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != Work)
            return QWidget::event(e);
        ++handled;
        if (failure == Failure::Standard)
            throw std::runtime_error("La conexión se ha perdido");
        if (failure == Failure::Other)
            throw 42;
        return true;
    }
};

} // namespace

// The program's general error handler itself: what escapes an event handler is shown with its
// own text and the window goes on working.
class tst_PalvorinApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { shown().clear(); }

    void escapingErrorsAreShownAndTheWindowStaysUsable_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("posted");
        QTest::newRow("std::exception") << int(FailingWidget::Failure::Standard)
                                        << QString::fromUtf8("La conexión se ha perdido") << false;
        QTest::newRow("anything else") << int(FailingWidget::Failure::Other) << QStringLiteral("Unknown error") << false;
        QTest::newRow("posted") << int(FailingWidget::Failure::Standard)
                                << QString::fromUtf8("La conexión se ha perdido") << true;
    }
    void escapingErrorsAreShownAndTheWindowStaysUsable()
    {
        QFETCH(int, failure);
        QFETCH(QString, text);
        QFETCH(bool, posted);
        FailingWidget widget;
        widget.failure = FailingWidget::Failure(failure);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        if (posted) {
            QCoreApplication::postEvent(&widget, new QEvent(FailingWidget::Work));
            QTRY_COMPARE(widget.handled, 1);
        } else {
            QEvent work(FailingWidget::Work);
            QVERIFY(!QCoreApplication::sendEvent(&widget, &work));   // not handled
            QCOMPARE(widget.handled, 1);
        }
        QCOMPARE(shown().size(), 1);
        QCOMPARE(shown()[0].icon, MessageBoxes::Icon::Error);
        QCOMPARE(shown()[0].caption, QStringLiteral("tst_PalvorinApplication"));
        QCOMPARE(shown()[0].text, text);

        // The same window, the next events: delivered as usual.
        widget.failure = FailingWidget::Failure::None;
        QEvent work(FailingWidget::Work);
        QVERIFY(QCoreApplication::sendEvent(&widget, &work));
        auto *button = new QPushButton(&widget);
        button->show();
        int clicked = 0;
        connect(button, &QPushButton::clicked, this, [&clicked] { ++clicked; });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked, 1);
        QCOMPARE(shown().size(), 1);
    }

    // A queued call that fails is shown as well, and the event loop keeps running.
    void postedEventErrorsAreShown()
    {
        QObject receiver;
        QMetaObject::invokeMethod(
            &receiver, [] { throw std::runtime_error("queued failure"); }, Qt::QueuedConnection);
        bool later = false;
        QMetaObject::invokeMethod(&receiver, [&later] { later = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(later);
        QCOMPARE(shown().size(), 1);
        QCOMPARE(shown()[0].text, QStringLiteral("queued failure"));
    }
};

int main(int argc, char **argv)
{
    PalvorinApplication application(argc, argv, QStringLiteral("tst_PalvorinApplication"));
    MessageBoxes::setInterceptor([](MessageBoxes::Icon icon, const QString &caption, const QString &text) {
        shown().append({icon, caption, text});
        return MessageBoxes::Answer::Ok;
    });
    tst_PalvorinApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PalvorinApplication.moc"
