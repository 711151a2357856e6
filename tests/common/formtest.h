#pragma once

#include "quotefile.h"
#include "tapplication.h"
#include "tform1.h"
#include "tlistbox.h"
#include "tmemo.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>

#include <optional>

// Everything the window shows that a command may change, to compare before and after.
struct FormContents {
    QStringList edits, memoLines, prices, checked;
    bool operator==(const FormContents &) const = default;
};

// The base of the window's test suites: every test function gets a new main window,
// shown and active, and drives it the way a user does: by the controls' names, with
// mouse clicks and typed keys.
class FormTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        TApplication::answerBoxesWith([this](QMessageBox &box) { return answer(box); });
        m_form.emplace();
        m_form->show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&*m_form));
        QTRY_VERIFY(m_form->isActiveWindow());
    }
    void cleanup()
    {
        m_form.reset();
        TApplication::answerBoxesWith({});
        m_boxesShown.clear();
        m_presses.clear();
    }

protected:
    TForm1 &form() { return *m_form; }

    template <class T = QWidget> T *control(const QString &name) const
    {
        T *widget = m_form->findChild<T *>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }

    // A radio button or check box takes clicks only on its indicator and caption.
    void click(const QString &name) const
    {
        auto *button = control<QAbstractButton>(name);
        const bool option =
            qobject_cast<QRadioButton *>(button) || qobject_cast<QCheckBox *>(button);
        const QPoint at = option ? QPoint(8, button->height() / 2) : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
    }

    void choose(const QStringList &names) const
    {
        for (const QString &name : names)
            click(name);
    }

    // QTest::keyClicks takes only ASCII; accented letters come as key events with text.
    static void type(QWidget *widget, const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QApplication::sendEvent(widget, &release);
        }
    }

    void type(const QString &name, const QString &text) const { type(control(name), text); }

    void enter(const TCustomer &customer) const
    {
        type(QStringLiteral("Edit1"), customer.name);
        type(QStringLiteral("Edit2"), customer.address);
        type(QStringLiteral("Edit5"), customer.identityCard);
        type(QStringLiteral("Edit3"), customer.telephone);
    }

    QStringList listItems() const
    {
        QStringList items;
        const auto *list = control<QListWidget>(QStringLiteral("ListBox1"));
        for (int i = 0; i < list->count(); ++i)
            items.append(list->item(i)->text());
        return items;
    }

    FormContents contents() const
    {
        FormContents seen;
        for (const char *edit : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"})
            seen.edits.append(control<QLineEdit>(QString::fromLatin1(edit))->text());
        seen.memoLines = control<TMemo>(QStringLiteral("Memo1"))->lines();
        seen.prices = listItems();
        for (const QAbstractButton *button : m_form->findChildren<QAbstractButton *>()) {
            if (button->isCheckable() && button->isChecked())
                seen.checked.append(button->objectName());
        }
        return seen;
    }

    // What a message box showed when it came up.
    struct SeenBox {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        Qt::WindowModality modality = Qt::NonModal;
    };

    // The message boxes brought up in this test, in order. None shows on the screen:
    // each is answered at once, with the button given for it by pressInNextBox(), or
    // else with its Cancel, or else its Ok.
    const QList<SeenBox> &boxesShown() const { return m_boxesShown; }
    void pressInNextBox(QMessageBox::StandardButton button) { m_presses.append(button); }

private:
    int answer(const QMessageBox &box)
    {
        m_boxesShown.append({box.windowTitle(), box.text(), box.icon(), box.standardButtons(),
                             box.windowModality()});
        if (!m_presses.isEmpty())
            return m_presses.takeFirst();
        return box.button(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
    }

    std::optional<TForm1> m_form;
    QList<SeenBox> m_boxesShown;
    QList<QMessageBox::StandardButton> m_presses;
};

// The suites run with the program's own application object, for its style and faces.
#define TALVE_FORM_TEST_MAIN(TestClass)                                                            \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
