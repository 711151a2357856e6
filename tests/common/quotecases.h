#pragma once

#include "quotefile.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>

// Quotes the suites share, written out independently of the catalogue.
namespace QuoteCases {

// A saved file's bytes, to compare with a case's; a marker no quote holds if there is none.
inline QByteArray savedBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The window's empty quotes, with every customer box empty: right after start-up the
// article list holds one empty line, after "Cancelar" none; a TOTAL with nothing
// chosen writes "U$S    0.00" into the total box.
namespace StartUp {
inline const QStringList articleLines{QString()};
inline const QByteArray fileBytes("\r\n"
                                  "\r\n"
                                  "Datos del Cliente\r\n"
                                  "Nombre : \r\n"
                                  "Direcci\xF3n : \r\n"
                                  "C\xE9"
                                  "dula : \r\n"
                                  "Tel\xE9"
                                  "fono : \r\n"
                                  "\r\n"
                                  "TOTAL : U$S \r\n");
} // namespace StartUp
namespace AfterCancelar {
inline const QByteArray fileBytes = StartUp::fileBytes.mid(2);
} // namespace AfterCancelar
namespace EmptyTotal {
inline const QString totalText = QStringLiteral("U$S    0.00");
inline const QByteArray fileBytes = AfterCancelar::fileBytes.chopped(2) + "U$S    0.00\r\n";
} // namespace EmptyTotal

// A customer with accented particulars buys a Pentium II 333 with 6.5 GB of disk,
// 64 MB of memory, a 17' monitor and a mouse: 1410 dollars.
namespace WorkedCase {
inline const QStringList choices{QStringLiteral("RadioButton4"), QStringLiteral("RadioButton12"),
                                 QStringLiteral("RadioButton16"), QStringLiteral("RadioButton21"),
                                 QStringLiteral("CheckBox7")};
inline const QStringList articleLines{
    QStringLiteral("Procesador Pentium II 333 Mhz"),
    QStringLiteral("Disco Rígido de 6.5 GygaBytes"), QStringLiteral("64 MegaBytes de Memoria RAM"),
    QStringLiteral("Monitor SVGA 17' con 8 MB video"), QStringLiteral("Microsoft IntelliMouse")};
inline const QStringList priceTexts{QStringLiteral("470.00"), QStringLiteral("170.00"),
                                    QStringLiteral("150.00"), QStringLiteral("500.00"),
                                    QStringLiteral("120.00")};
inline const QString totalText = QStringLiteral("U$S 1410.00");
inline const TCustomer customer{QStringLiteral("José Pérez Núñez"),
                                QStringLiteral("Av. Italia 1234, Montevideo"),
                                QStringLiteral("1.234.567-8"), QStringLiteral("099 123 456")};
inline const QByteArray fileBytes("Procesador Pentium II 333 Mhz\r\n"
                                  "Disco R\xEDgido de 6.5 GygaBytes\r\n"
                                  "64 MegaBytes de Memoria RAM\r\n"
                                  "Monitor SVGA 17' con 8 MB video\r\n"
                                  "Microsoft IntelliMouse\r\n"
                                  "\r\n"
                                  "Datos del Cliente\r\n"
                                  "Nombre : Jos\xE9 P\xE9rez N\xFA\xF1"
                                  "ez\r\n"
                                  "Direcci\xF3n : Av. Italia 1234, Montevideo\r\n"
                                  "C\xE9"
                                  "dula : 1.234.567-8\r\n"
                                  "Tel\xE9"
                                  "fono : 099 123 456\r\n"
                                  "\r\n"
                                  "TOTAL : U$S U$S 1410.00\r\n");
// The same quote with the name typed without accents, where the keyboard gives none
// (Wine's, in the tests).
inline const QByteArray asciiFileBytes = QByteArray(fileBytes).replace("Jos\xE9 P\xE9rez N\xFA\xF1"
                                                                       "ez",
                                                                       "Jose Perez Nunez");
} // namespace WorkedCase

// Every extra ticked and nothing else: 1640 dollars.
namespace EveryExtra {
inline const QStringList choices{QStringLiteral("CheckBox1"), QStringLiteral("CheckBox2"),
                                 QStringLiteral("CheckBox3"), QStringLiteral("CheckBox4"),
                                 QStringLiteral("CheckBox5"), QStringLiteral("CheckBox6"),
                                 QStringLiteral("CheckBox7")};
inline const QStringList articleLines{QStringLiteral("Scanner de mesa 1200x1200dpi"),
                                      QStringLiteral("CD Recorder 6.0 X"),
                                      QStringLiteral("Digital Camcorder KODAK"),
                                      QStringLiteral("Data/Voice/Fax Modem 56.6Kbps"),
                                      QStringLiteral("Tarjeta aceleradora de gráficos"),
                                      QStringLiteral("Tarjeta para T.V. y Radio"),
                                      QStringLiteral("Microsoft IntelliMouse")};
inline const QStringList priceTexts{QStringLiteral("210.00"), QStringLiteral("590.00"),
                                    QStringLiteral("190.00"), QStringLiteral("110.00"),
                                    QStringLiteral("220.00"), QStringLiteral("200.00"),
                                    QStringLiteral("120.00")};
inline const QString totalText = QStringLiteral("U$S 1640.00");
} // namespace EveryExtra

// The dearest option of every group and every extra: 6380 dollars, in more lines than
// the article list shows at once.
namespace Dearest {
inline const QStringList choices =
    QStringList{QStringLiteral("RadioButton7"),  QStringLiteral("RadioButton14"),
                QStringLiteral("RadioButton18"), QStringLiteral("RadioButton22"),
                QStringLiteral("RadioButton24"), QStringLiteral("RadioButton29")} +
    EveryExtra::choices;
inline const QStringList articleLines =
    QStringList{QStringLiteral("Procesador Pentium III 550 Mhz"),
                QStringLiteral("Disco Rígido de 15.0 GygaBytes"),
                QStringLiteral("128 MegaBytes de Memoria RAM"),
                QStringLiteral("Monitor SVGA 17' con 12MB video"),
                QStringLiteral("Con DVD 4X+T. Sonido 32Bits"),
                QStringLiteral("Impresora Canon Laser 2300 LX")} +
    EveryExtra::articleLines;
inline const QStringList priceTexts =
    QStringList{QStringLiteral("740.00"), QStringLiteral("300.00"), QStringLiteral("290.00"),
                QStringLiteral("540.00"), QStringLiteral("910.00"), QStringLiteral("1960.00")} +
    EveryExtra::priceTexts;
inline const QString totalText = QStringLiteral("U$S 6380.00");
} // namespace Dearest

// What TOTAL shows for a choice, in the core and in the window alike.
struct Computed {
    const char *name;
    QStringList choices, articleLines, priceTexts;
    double total;
    QString totalText;
};
inline const QList<Computed> computed{
    {"nothing", {}, {}, {}, 0, EmptyTotal::totalText},
    {"only the two nothing options",
     {QStringLiteral("RadioButton28"), QStringLiteral("RadioButton34")},
     {},
     {},
     0,
     EmptyTotal::totalText},
    {"worked case", WorkedCase::choices, WorkedCase::articleLines, WorkedCase::priceTexts, 1410,
     WorkedCase::totalText},
    {"every extra", EveryExtra::choices, EveryExtra::articleLines, EveryExtra::priceTexts, 1640,
     EveryExtra::totalText},
    {"dearest", Dearest::choices, Dearest::articleLines, Dearest::priceTexts, 6380,
     Dearest::totalText},
};

} // namespace QuoteCases
