#pragma once

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QTranslator>

#include <exception>
#include <functional>

// The application object: its error boxes' caption, its look (style and faces), Qt's own texts in
// Spanish, and the one handler that reports a failed command.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);

    // The caption of every error box. Not Qt's applicationDisplayName, which Qt would
    // append to the window's caption.
    static QString title();

    // The form's face at the size it was drawn with, for this screen: Wine's "MS Sans
    // Serif", whose one bitmap size is drawn for 96 ppi, on an unscaled screen; its
    // scalable companion Tahoma elsewhere, a tenth smaller, since Tahoma runs wider.
    static QFont formFont(const QScreen *screen, int pixelSize);

    // Shows the error's message with "." appended in a modal critical box captioned
    // with the title, over parent; the command that failed has ended, and the window
    // stays as it left it.
    static void showError(const std::exception &error, QWidget *parent);

    // Shows a message box modal for the whole application, wide enough for a desktop's
    // title bar to show its whole caption; returns the button pressed.
    static int showModal(QMessageBox &box);

    // For tests, which cannot press a modal box's buttons in-process: while one is set,
    // showModal() hands each box, set up as it would show, to answer instead of running
    // it, and returns answer's button.
    using BoxAnswer = std::function<int(QMessageBox &box)>;
    static void answerBoxesWith(BoxAnswer answer);

private:
    QTranslator m_qtTranslator;
    static BoxAnswer s_boxAnswer;
};
