#pragma once

#include <QDir>
#include <QTest>
#include <QWidget>

// With PALVORIN_SHOT_DIR set, a dialog is shown and saved there as <name>.png, so that it
// can be looked at (run under Xvfb). Does nothing otherwise.
inline void screenshot(QWidget &widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("PALVORIN_SHOT_DIR");
    if (dir.isEmpty())
        return;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QTest::qWait(50);
    widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
