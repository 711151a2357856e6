#pragma once

#include <QApplication>
#include <QTranslator>

#include <exception>

// The application object: its title, its look (style and faces), Qt's own texts in
// Spanish, and the one handler that reports a failed command.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);

    // Names the program on the desktop and captions every error box. Not Qt's
    // applicationDisplayName, which Qt would append to the window's caption.
    static QString title();

    // Shows the error's message with "." appended in a modal critical box captioned
    // with the title; the command that failed has ended, the window stays as it left it.
    static void showError(const std::exception &error);

private:
    QTranslator m_qtTranslator;
};
