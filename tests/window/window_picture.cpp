// Draws the main window with the worked case on screen into a PNG file, for a person
// to look at, on Qt's offscreen platform:
//   window_picture FILE [SCALE]    SCALE: the screen's scale factor, 1 unless given
#include "quotecases.h"
#include "tapplication.h"
#include "tform1.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace QuoteCases;

int main(int argc, char *argv[])
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: window_picture FILE [SCALE]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", argc == 3 ? argv[2] : "1");
    TApplication app(argc, argv);
    TForm1 form;
    form.show();

    const TCustomer &customer = WorkedCase::customer;
    form.findChild<QLineEdit *>(u"Edit1"_s)->setText(customer.name);
    form.findChild<QLineEdit *>(u"Edit2"_s)->setText(customer.address);
    form.findChild<QLineEdit *>(u"Edit5"_s)->setText(customer.identityCard);
    form.findChild<QLineEdit *>(u"Edit3"_s)->setText(customer.telephone);
    for (const QString &choice : WorkedCase::choices)
        form.findChild<QAbstractButton *>(choice)->setChecked(true);
    form.Button4Click();

    const QString file = QString::fromLocal8Bit(argv[1]);
    if (!form.grab().save(file)) {
        std::fprintf(stderr, "window_picture: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
