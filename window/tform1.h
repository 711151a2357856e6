#pragma once

#include "catalogue.h"

#include <QWidget>

#include <array>
#include <memory>

class QAbstractButton;
class QRadioButton;

namespace Ui {
class TForm1;
}

// The program's one window: the customer's particulars, the option frames and
// extras, the article and price lists, the total and the four command buttons.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // "T O T A L": lists the chosen articles and their prices and shows the total.
    void Button4Click();

private:
    void applyCatalogue();
    void applyFonts();
    void placeOnScreen();
    // A frame is a Tab stop only at its checked radio button, and skipped with none.
    void followCheckedOptions();
    void clearFrame(const TOptionGroup &group);
    // Runs a command; an error ends it and goes to the application's error handler.
    void runCommand(void (TForm1::*command)());

    std::unique_ptr<Ui::TForm1> ui;
    std::array<QAbstractButton *, Catalogue::optionCount> m_optionButtons{};
};
