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

// A button whose click handler fails the way a database error does, or with something
// that is no std::exception at all.
class FailingButton : public QPushButton
{
public:
    enum class Failure { None, Standard, Other };
    Failure failure{Failure::None};
    int clicks{0};

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        ++clicks;
        if (failure == Failure::Standard)
            throw std::runtime_error("La conexión se ha perdido");
        if (failure == Failure::Other)
            throw 42;
        QPushButton::mouseReleaseEvent(event);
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
        QTest::newRow("std::exception") << int(FailingButton::Failure::Standard)
                                        << QString::fromUtf8("La conexión se ha perdido");
        QTest::newRow("anything else") << int(FailingButton::Failure::Other) << QStringLiteral("Unknown error");
    }
    void escapingErrorsAreShownAndTheWindowStaysUsable()
    {
        QFETCH(int, failure);
        QFETCH(QString, text);
        FailingButton button;
        button.failure = FailingButton::Failure(failure);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(button.clicks, 1);
        QCOMPARE(shown().size(), 1);
        QCOMPARE(shown()[0].icon, MessageBoxes::Icon::Error);
        QCOMPARE(shown()[0].caption, QStringLiteral("tst_PalvorinApplication"));
        QCOMPARE(shown()[0].text, text);

        // The same window, the next event: delivered as usual.
        button.failure = FailingButton::Failure::None;
        int clicked = 0;
        connect(&button, &QPushButton::clicked, this, [&clicked] { ++clicked; });
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked, 1);
        QCOMPARE(shown().size(), 1);
    }

    // A posted event that fails is shown as well, and the event loop keeps running.
    void postedEventErrorsAreShown()
    {
        FailingButton button;
        button.failure = FailingButton::Failure::Standard;
        QMetaObject::invokeMethod(
            &button, [] { throw std::runtime_error("queued failure"); }, Qt::QueuedConnection);
        bool later = false;
        QMetaObject::invokeMethod(&button, [&later] { later = true; }, Qt::QueuedConnection);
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
