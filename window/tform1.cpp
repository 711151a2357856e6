#include "tform1.h"

#include "quote.h"
#include "quotefile.h"
#include "tapplication.h"
#include "tframeextents.h"
#include "tstorabletextvalidator.h"
#include "ui_tform1.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QSessionManager>

#include <algorithm>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<Ui::TForm1> builtForm(QWidget &form)
{
    auto ui = std::make_unique<Ui::TForm1>();
    ui->setupUi(&form);
    return ui;
}

// The form's option controls in catalogue order: a count that differs from the
// catalogue's does not compile.
std::array<QAbstractButton *, Catalogue::optionCount> optionButtons(const Ui::TForm1 &ui)
{
    return std::to_array<QAbstractButton *>({
        ui.RadioButton1,  ui.RadioButton2,  ui.RadioButton3,  ui.RadioButton4,  ui.RadioButton5,
        ui.RadioButton6,  ui.RadioButton7,  ui.RadioButton8,  ui.RadioButton9,  ui.RadioButton10,
        ui.RadioButton11, ui.RadioButton12, ui.RadioButton13, ui.RadioButton14, ui.RadioButton15,
        ui.RadioButton16, ui.RadioButton17, ui.RadioButton18, ui.RadioButton19, ui.RadioButton20,
        ui.RadioButton21, ui.RadioButton22, ui.RadioButton23, ui.RadioButton24, ui.RadioButton25,
        ui.RadioButton26, ui.RadioButton27, ui.RadioButton28, ui.RadioButton29, ui.RadioButton30,
        ui.RadioButton31, ui.RadioButton32, ui.RadioButton33, ui.RadioButton34, ui.CheckBox1,
        ui.CheckBox2,     ui.CheckBox3,     ui.CheckBox4,     ui.CheckBox5,     ui.CheckBox6,
        ui.CheckBox7,
    });
}

// A caption as a control's name: a reader speaks a closing colon as a word.
QString spokenName(const QString &caption)
{
    QStringView name(caption);
    while (name.endsWith(u':') || name.endsWith(u' '))
        name.chop(1);
    return name.toString();
}

// Whether a box selects its whole text as it takes the focus, as Qt's line edit does.
bool selectsOnEntry(const QFocusEvent &event)
{
    return event.reason() == Qt::TabFocusReason || event.reason() == Qt::BacktabFocusReason ||
           event.reason() == Qt::ShortcutFocusReason;
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
    , ui(builtForm(*this))
    , m_optionButtons(optionButtons(*ui))
    , m_tabStops(m_optionButtons)
    , m_totalAnnouncement(this)
{
    setFixedSize(size());
    applyCatalogue();
    applyFonts();

    for (QLineEdit *box : textBoxes()) {
        box->setMaxLength(std::numeric_limits<int>::max());
        box->setValidator(new TStorableTextValidator(box));
        box->installEventFilter(this);
    }

    const std::pair<QPushButton *, void (TForm1::*)()> commands[] = {
        {ui->Button1, &TForm1::Button1Click},
        {ui->Button2, &TForm1::Button2Click},
        {ui->Button3, &TForm1::Button3Click},
        {ui->Button4, &TForm1::Button4Click},
    };
    for (const auto &[button, command] : commands)
        connect(button, &QPushButton::clicked, this, [this, command] { runCommand(command); });
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TForm1::commitData);

    // A screen reader finds a label beside its control in the same parent only, and
    // Edit1 stands on the frame that holds its label: name each control from its label.
    // A reader speaks a control by its label's name, which is to say its caption.
    for (QLabel *label : findChildren<QLabel *>()) {
        if (QWidget *buddy = label->buddy()) {
            label->setAccessibleName(spokenName(label->text()));
            buddy->setAccessibleName(label->accessibleName());
        }
    }

    nameBox()->setFocus();
    placeOnScreen();
}

TForm1::~TForm1() = default;

QAbstractButton *TForm1::buttonOf(const TCatalogueOption &option) const
{
    return m_optionButtons[static_cast<std::size_t>(&option - Catalogue::options().data())];
}

void TForm1::applyCatalogue()
{
    const std::array<QGroupBox *, Catalogue::groupCount> frames = std::to_array<QGroupBox *>(
        {ui->GroupBox2, ui->GroupBox3, ui->GroupBox4, ui->GroupBox5, ui->GroupBox6, ui->GroupBox7});
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i]->setTitle(Catalogue::groups()[i].frameCaption.toString());
    for (const TCatalogueOption &option : Catalogue::options())
        buttonOf(option)->setText(option.caption.toString());
}

void TForm1::applyFonts()
{
    setFont(TApplication::formFont(screen(), 11));

    // The bitmap face has no large size for the total.
    QFont totalFont(u"Tahoma"_s);
    totalFont.setPixelSize(16);
    totalFont.setBold(true);
    totalBox()->setFont(totalFont);
    QPalette totalPalette = totalBox()->palette();
    totalPalette.setColor(QPalette::Text, QColor(128, 0, 0));
    totalBox()->setPalette(totalPalette);

    ui->ListBox1->setFont(TApplication::formFont(screen(), 9));
    QPalette pricePalette = ui->ListBox1->palette();
    pricePalette.setColor(QPalette::Text, Qt::black);
    ui->ListBox1->setPalette(pricePalette);

    QPalette formPalette = palette();
    formPalette.setColor(QPalette::Window, formPalette.color(QPalette::Button));
    setPalette(formPalette);

    // Each price level with its article line, at every font's size.
    ui->ListBox1->standLevelWith(*ui->Memo1);
}

void TForm1::placeOnScreen()
{
    // Centred with its frame on the whole screen. A window manager draws the frame only
    // once the window shows, but tells its size when asked before; without an answer,
    // the frame known so far stands for it. A manager that knows its frame only as the
    // window maps (GNOME's, from 48 on) sets it then, and the window moves to stand
    // centred with it at once.
    const QRect client = geometry();
    const QRect known = frameGeometry();
    const QMargins frame = TFrameExtents::request(*this).value_or(
        QMargins(client.left() - known.left(), client.top() - known.top(),
                 known.right() - client.right(), known.bottom() - client.bottom()));
    centreWithFrame(frame);
    TFrameExtents::watch(*this, frame, [this](const QMargins &drawn) { centreWithFrame(drawn); });
}

void TForm1::centreWithFrame(const QMargins &frame)
{
    const QRect whole = screen()->geometry();
    QRect outer(QPoint(), size().grownBy(frame));
    outer.moveCenter(whole.center());
    const QPoint corner(std::max(outer.left(), whole.left()), std::max(outer.top(), whole.top()));
    // The client area's place: before the window shows, the window system knows no frame
    // to place by, and after, the manager keeps the frame around the client area.
    setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), size()));
}

void TForm1::clearFrame(const TOptionGroup &group)
{
    // An auto-exclusive radio button refuses to be unchecked while it is exclusive.
    for (const TCatalogueOption &option : Catalogue::optionsOf(group)) {
        QAbstractButton *button = buttonOf(option);
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

void TForm1::runCommand(void (TForm1::*command)())
{
    try {
        (this->*command)();
    } catch (const std::exception &error) {
        TApplication::showError(error, this);
    }
}

void TForm1::Button4Click()
{
    TQuoteSelection selection;
    for (std::size_t i = 0; i < m_optionButtons.size(); ++i)
        selection.chosen[i] = m_optionButtons[i]->isChecked();
    const TQuote quote = Quote::compute(selection);

    ui->Memo1->setLines(quote.articleLines);
    ui->ListBox1->setItems(quote.priceTexts);
    totalBox()->setText(quote.totalText);
    // Nothing moves the focus to the total: a reader is told it where the user stands.
    m_totalAnnouncement.announce(quote.totalText);
}

QLineEdit *TForm1::nameBox() const { return ui->Edit1; }
QLineEdit *TForm1::addressBox() const { return ui->Edit2; }
QLineEdit *TForm1::identityCardBox() const { return ui->Edit5; }
QLineEdit *TForm1::telephoneBox() const { return ui->Edit3; }
QLineEdit *TForm1::totalBox() const { return ui->Edit4; }

std::array<QLineEdit *, 5> TForm1::textBoxes() const
{
    return {nameBox(), addressBox(), identityCardBox(), telephoneBox(), totalBox()};
}

TQuoteFile TForm1::quoteFile() const
{
    return TQuoteFile(ui->Memo1->lines(),
                      {.name = nameBox()->text(),
                       .address = addressBox()->text(),
                       .identityCard = identityCardBox()->text(),
                       .telephone = telephoneBox()->text()},
                      totalBox()->text());
}

void TForm1::Button1Click()
{
    // The file takes what the window shows at the click; the modal dialog keeps it so.
    const TQuoteFile file = quoteFile();
    const std::optional<QString> path = SaveDialog1.execute(this);
    if (!path)
        return;
    file.write(*path);
    m_partedWith = file;
}

void TForm1::Button2Click()
{
    for (QLineEdit *box : textBoxes())
        box->setText(QString());
    ui->Memo1->clearLines();
    ui->ListBox1->clear();
    for (const TOptionGroup &group : Catalogue::groups())
        clearFrame(group);
    for (const TCatalogueOption &option : Catalogue::options()) {
        if (!option.group)
            buttonOf(option)->setChecked(false);
    }
}

void TForm1::Button3Click() { close(); }

bool TForm1::holdsUnsavedQuote() const
{
    const auto boxes = textBoxes();
    const bool empty = std::all_of(boxes.begin(), boxes.end(),
                                   [](const QLineEdit *box) { return box->text().isEmpty(); }) &&
                       ui->Memo1->lines().join(QString()).isEmpty();
    if (empty || !m_partedWith)
        return !empty;
    return quoteFile() != *m_partedWith;
}

bool TForm1::FormCloseQuery()
{
    if (!holdsUnsavedQuote())
        return true;
    QMessageBox box(QMessageBox::NoIcon, u"Salir del Programa"_s, u"Estas Seguro de Salir ?"_s,
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    return TApplication::showModal(box) == QMessageBox::Ok;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && selectsOnEntry(*static_cast<QFocusEvent *>(event))) {
        // Qt selects the text of a box entered by Tab before it tells a screen reader
        // that the box took the focus, and the reader, hearing of a selection first,
        // reads the text twice. The box is entered plainly and selects its text once
        // the news is out: still before it is drawn, and before any key typed ahead.
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(watched, &plain);
        m_enteredBox = static_cast<QLineEdit *>(watched);
        QMetaObject::invokeMethod(this, &TForm1::selectEnteredBox, Qt::QueuedConnection);
        return true;
    }
    if (watched == m_enteredBox &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride ||
         event->type() == QEvent::InputMethod || event->type() == QEvent::MouseButtonPress))
        selectEnteredBox();
    // No caption has an accelerator, so Alt with a printable key stands for nothing and
    // types nothing. AltGr still types its characters: Qt gives it no Alt on X11, and
    // Alt with Ctrl on Windows.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        const Qt::KeyboardModifiers chord =
            key->modifiers() & (Qt::AltModifier | Qt::ControlModifier);
        if (chord == Qt::AltModifier && !key->text().isEmpty() && key->text().front().isPrint())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::selectEnteredBox()
{
    if (m_enteredBox && m_enteredBox->hasFocus() && !m_enteredBox->hasSelectedText())
        m_enteredBox->selectAll();
    m_enteredBox = nullptr;
}

void TForm1::commitData(QSessionManager &manager)
{
    // The desktop session is ending: the same rule decides whether the program consents.
    // Interaction is asked for only with a quote to lose: a session manager lets one
    // program interact at a time, and the logout waits for each.
    if (holdsUnsavedQuote() && manager.allowsInteraction() && !FormCloseQuery())
        manager.cancel();
    else
        m_partedWith = quoteFile();
}
