#include "toptiontabstops.h"

#include <QAbstractButton>
#include <QEvent>

TOptionTabStops::TOptionTabStops(std::span<QAbstractButton *const, Catalogue::optionCount> buttons)
{
    const auto options = Catalogue::options();
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (!options[i].group)
            continue;
        QAbstractButton *radio = buttons[i];
        m_radios.push_back(radio);
        connect(radio, &QAbstractButton::toggled, this, &TOptionTabStops::apply);
        radio->installEventFilter(this);
    }
    apply();
}

bool TOptionTabStops::eventFilter(QObject *watched, QEvent *event)
{
    // A radio taking the focus makes itself its frame's Tab stop while it holds the
    // focus; once the focus has left it, the stop goes back to the checked one.
    if (event->type() == QEvent::FocusOut)
        apply();
    return QObject::eventFilter(watched, event);
}

void TOptionTabStops::apply() const
{
    for (QAbstractButton *radio : m_radios)
        radio->setFocusPolicy(radio->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}
