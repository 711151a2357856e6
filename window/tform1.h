#pragma once

#include "catalogue.h"
#include "quotefile.h"
#include "tannouncement.h"
#include "toptiontabstops.h"
#include "tsavedialog.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QSessionManager;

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

    // "Grabar": saves the article list, the customer and the total in a file.
    void Button1Click();
    // "Cancelar": clears every box, list and choice for the next customer.
    void Button2Click();
    // "Salir": closes the window as its own close box does, which ends the program.
    void Button3Click();
    // "T O T A L": lists the chosen articles and their prices and shows the total.
    void Button4Click();

    // Whether the window may close: asks first when that would lose a quote.
    bool FormCloseQuery();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The boxes by what they hold: the form's names are numbered in another order.
    QLineEdit *nameBox() const;
    QLineEdit *addressBox() const;
    QLineEdit *identityCardBox() const;
    QLineEdit *telephoneBox() const;
    QLineEdit *totalBox() const;
    // The four customer boxes and the total box.
    std::array<QLineEdit *, 5> textBoxes() const;
    TQuoteFile quoteFile() const;
    bool holdsUnsavedQuote() const;
    void commitData(QSessionManager &manager);
    QAbstractButton *buttonOf(const TCatalogueOption &option) const;
    void applyCatalogue();
    void applyFonts();
    void placeOnScreen();
    void centreWithFrame(const QMargins &frame);
    void clearFrame(const TOptionGroup &group);
    // Selects the text of the box the Tab key entered, as Qt would have on entering it.
    void selectEnteredBox();
    // Runs a command; an error ends it and goes to the application's error handler.
    void runCommand(void (TForm1::*command)());

    std::unique_ptr<Ui::TForm1> ui;
    // The radio buttons and check boxes in catalogue order.
    const std::array<QAbstractButton *, Catalogue::optionCount> m_optionButtons;
    // Goes before the children, which move the focus as they are destroyed: Qt drops its
    // event filter and connections with it, so nothing of it is called by then.
    TOptionTabStops m_tabStops;
    TSaveDialog SaveDialog1;
    TAnnouncement m_totalAnnouncement;
    // The quote last parted with: written by the run's last save, or let go when the
    // desktop session ended (where Qt then closes the window, which asks no more);
    // closing asks first only when it would lose another.
    std::optional<TQuoteFile> m_partedWith;
    // The box entered by Tab whose text is still to be selected.
    QPointer<QLineEdit> m_enteredBox;
};
