#include "formtest.h"

#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

// The main window as a desktop's window manager handles it, on a real X server: run by
// tests/app/on_desktop.sh on a bare server, under openbox or xfwm4, and under mutter
// through Xwayland. Keys come from the X server (xdotool), through its keyboard map.
class TestDesktopWindow : public FormTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void centredWithItsFrame();
    void refusesAResize();
    void messageBoxesShowTheirWholeCaption();
    void altKeys_data();
    void altKeys();
    void altF4Closes();

private:
    static void run(const QString &program, const QStringList &arguments);
    QString windowId() { return QString::number(form().winId()); }
    bool centred();
    QString placement();
    void awaitPlaced();

    bool m_managed = false;
    QString m_manager;
};

void TestDesktopWindow::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    QVERIFY2(process.waitForFinished(10000), qPrintable(program));
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(program + u' ' + arguments.join(u' ') + u": "_s +
                        QString::fromLocal8Bit(process.readAllStandardError())));
}

void TestDesktopWindow::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    QProcess wmctrl;
    wmctrl.start(u"wmctrl"_s, {u"-m"_s});
    QVERIFY(wmctrl.waitForFinished(10000));
    m_managed = wmctrl.exitCode() == 0;
    // Its first line reads "Name: " and the manager's name.
    m_manager = QString::fromLocal8Bit(wmctrl.readLine()).trimmed().section(u' ', 1);
}

void TestDesktopWindow::cleanupTestCase() { run(u"setxkbmap"_s, {u"us"_s}); }

// Whether the window stands centred with its frame on the screen; sizes are whole
// pixels, so the centre may fall between two.
bool TestDesktopWindow::centred()
{
    const QRect frame = form().frameGeometry();
    const QPoint offset = frame.center() - form().screen()->geometry().center();
    const bool framed = !m_managed || frame.height() > form().height();
    return framed && qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1;
}

QString TestDesktopWindow::placement()
{
    const QRect frame = form().frameGeometry();
    const QRect screen = form().screen()->geometry();
    return u"frame %1,%2 %3x%4 around %5x%6 on a %7x%8 screen"_s.arg(frame.left())
        .arg(frame.top())
        .arg(frame.width())
        .arg(frame.height())
        .arg(form().width())
        .arg(form().height())
        .arg(screen.width())
        .arg(screen.height());
}

// A manager that knows its frame only once the window maps (GNOME's, from 48 on) sets
// it a moment later, and the window moves to stand centred with it then.
void TestDesktopWindow::awaitPlaced() { QTRY_VERIFY2(centred(), qPrintable(placement())); }

void TestDesktopWindow::centredWithItsFrame()
{
    awaitPlaced();
    if (QTest::currentTestFailed())
        return;
    const QPoint shownAt = form().pos();
    QTest::qWait(300); // a window manager that moved the window has done so by now
    QCOMPARE(form().pos(), shownAt);
    QCOMPARE(form().size(), QSize(678, 443));

    const QRect frame = form().frameGeometry();
    QVERIFY(frame.left() >= 0 && frame.top() >= 0);
    if (!m_managed)
        QCOMPARE(frame, form().geometry());
}

void TestDesktopWindow::refusesAResize()
{
    if (!m_managed)
        QSKIP("no window manager: a bare X server resizes any window it is asked to");
    awaitPlaced();
    if (QTest::currentTestFailed())
        return;
    const QRect before = form().geometry();
    run(u"xdotool"_s, {u"windowsize"_s, windowId(), u"900"_s, u"600"_s});
    QTest::qWait(300);
    QCOMPARE(form().geometry(), before);
    // Nor can the user drag the border: the manager offers no resize, and so no maximize.
    QProcess xprop;
    xprop.start(u"xprop"_s, {u"-id"_s, windowId(), u"_NET_WM_ALLOWED_ACTIONS"_s});
    QVERIFY(xprop.waitForFinished(10000));
    const QString actions = QString::fromLatin1(xprop.readAllStandardOutput());
    QVERIFY2(actions.contains(u"_NET_WM_ACTION_MINIMIZE"_s), qPrintable(actions));
    QVERIFY2(actions.contains(u"_NET_WM_ACTION_CLOSE"_s), qPrintable(actions));
    QVERIFY2(!actions.contains(u"_NET_WM_ACTION_RESIZE"_s), qPrintable(actions));
}

void TestDesktopWindow::messageBoxesShowTheirWholeCaption()
{
    // The boxes as the program runs them, each answered once the desktop shows it.
    QStringList titles;
    QList<QSize> sizes;
    TApplication::answerBoxesWith([&titles, &sizes](QMessageBox &box) {
        QTimer::singleShot(0, &box, [&box, &titles, &sizes] {
            titles.append(box.windowTitle());
            sizes.append(QTest::qWaitForWindowExposed(&box) ? box.size() : QSize());
            box.button(box.button(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok)
                ->click();
        });
        return box.exec();
    });

    // Wide enough for the caption in a usual title bar's face, 10-point bold sans.
    control<QLineEdit>(u"Edit1"_s)->setText(u"Ana"_s);
    form().close();
    QCOMPARE(titles, QStringList{u"Salir del Programa"_s});
    QVERIFY(form().isVisible()); // the question was answered with Cancel
    QVERIFY2(sizes[0].width() >= 236, qPrintable(QString::number(sizes[0].width())));

    TApplication::showError(std::runtime_error("Cannot create file /sin/carpeta.txt"), &form());
    QCOMPARE(titles, (QStringList{u"Salir del Programa"_s, TApplication::title()}));
    QVERIFY2(sizes[1].width() >= 438, qPrintable(QString::number(sizes[1].width())));
}

void TestDesktopWindow::altKeys_data()
{
    QTest::addColumn<QString>("keymap");
    QTest::addColumn<QStringList>("keys"); // xdotool's words
    QTest::addColumn<QString>("typed");

    const QStringList altGr{u"keydown"_s, u"ISO_Level3_Shift"_s};
    const QStringList altGrUp{u"keyup"_s, u"ISO_Level3_Shift"_s};
    QTest::newRow("us: Alt+G, Alt+C, Alt+S, Alt+T")
        << u"us"_s << QStringList{u"key"_s, u"alt+g"_s, u"alt+c"_s, u"alt+s"_s, u"alt+t"_s}
        << u"Ana"_s;
    QTest::newRow("us: Shift+G") << u"us"_s << QStringList{u"key"_s, u"shift+g"_s} << u"AnaG"_s;
    QTest::newRow("es: Alt+G") << u"es"_s << QStringList{u"key"_s, u"alt+g"_s} << u"Ana"_s;
    QTest::newRow("es: AltGr+2") << u"es"_s << altGr + QStringList{u"key"_s, u"2"_s} + altGrUp
                                 << u"Ana@"_s;
    QTest::newRow("es: AltGr+E") << u"es"_s << altGr + QStringList{u"key"_s, u"e"_s} + altGrUp
                                 << u"Ana€"_s;
    QTest::newRow("latam: AltGr+Q")
        << u"latam"_s << altGr + QStringList{u"key"_s, u"q"_s} + altGrUp << u"Ana@"_s;
}

void TestDesktopWindow::altKeys()
{
    QFETCH(QString, keymap);
    QFETCH(QStringList, keys);
    QFETCH(QString, typed);

    run(u"setxkbmap"_s, {keymap});
    auto *name = control<QLineEdit>(u"Edit1"_s);
    QCOMPARE(QApplication::focusWidget(), name);
    name->setText(u"Ana"_s);
    // A full stop after the keys shows when the keys before it have all arrived.
    run(u"xdotool"_s, keys + QStringList{u"key"_s, u"period"_s});
    QTRY_COMPARE(name->text(), typed + u'.');
}

void TestDesktopWindow::altF4Closes()
{
    if (!m_managed)
        QSKIP("no window manager to take Alt+F4");
    if (m_manager == u"Mutter")
        QSKIP("xdotool's keys reach Xwayland's clients only, not the compositor's shortcuts");
    run(u"setxkbmap"_s, {u"es"_s});
    // The manager takes the keys again for a new keyboard map in its own time; until
    // then Alt+F4 reaches the window, which does nothing with it.
    for (int tries = 0; form().isVisible() && tries < 25; ++tries) {
        run(u"xdotool"_s, {u"key"_s, u"alt+F4"_s});
        QTest::qWait(200);
    }
    QVERIFY(!form().isVisible());
}

TALVE_FORM_TEST_MAIN(TestDesktopWindow)
#include "tst_desktopwindow.moc"
