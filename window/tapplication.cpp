#include "tapplication.h"

#include "systemfonts.h"
#include "taccessibility.h"
#include "tclassicstyle.h"

#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>

using namespace Qt::StringLiterals;

TApplication::TApplication(int &argc, char **argv)
    : QApplication((SystemFonts::chooseEngine(), argc), argv)
{
    // The program keeps no state between runs, but Qt's file dialog would write its
    // history to ~/.config/QtProject.conf: point the user's settings at a folder
    // that can never be created, so it reads nothing and writes nothing.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, u"/dev/null"_s);
    SystemFonts::prepare();
    QFont::insertSubstitution(u"MS Sans Serif"_s, u"Tahoma"_s);
    setStyle(new TClassicStyle);
    TAccessibility::install();
    // Also spares loading a default face that nothing draws with.
    setFont(formFont(primaryScreen(), 11));
    // Message boxes widen themselves to their caption as measured in this face: that of
    // a usual title bar, not the window's small one.
    setFont(SystemFonts::titleBarFont(), "QMdiSubWindowTitleBar");
    if (m_qtTranslator.load(u"qtbase_es"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTranslator);
}

QString TApplication::title() { return u"Programa de Venta de Computadoras - TALVE"_s; }

QFont TApplication::formFont(const QScreen *screen, int pixelSize)
{
    const bool unscaled = screen->devicePixelRatio() == 1.0;
    QFont font(unscaled ? u"MS Sans Serif"_s : u"Tahoma"_s);
    // At 11 px Tahoma's "Pentium III 550 Mhz" would not fit its radio button.
    font.setPixelSize(unscaled ? pixelSize : pixelSize * 10 / 11);
    return font;
}

void TApplication::showError(const std::exception &error, QWidget *parent)
{
    QMessageBox box(QMessageBox::Critical, title(), QString::fromUtf8(error.what()) + u'.',
                    QMessageBox::Ok, parent);
    showModal(box);
}

int TApplication::showModal(QMessageBox &box)
{
    box.setWindowModality(Qt::ApplicationModal);
    // Qt leaves 50 px beside the caption for the title bar's buttons; a desktop's title
    // bar also has an icon, up to three buttons and padding, about seven font heights.
    const QFontMetrics titleBar(font("QMdiSubWindowTitleBar"));
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (grid) {
        const QMargins margins = grid->contentsMargins();
        const int width = titleBar.horizontalAdvance(box.windowTitle()) + 7 * titleBar.height() -
                          margins.left() - margins.right();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return s_boxAnswer ? s_boxAnswer(box) : box.exec();
}

TApplication::BoxAnswer TApplication::s_boxAnswer;

void TApplication::answerBoxesWith(BoxAnswer answer) { s_boxAnswer = std::move(answer); }
