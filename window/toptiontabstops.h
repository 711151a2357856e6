#pragma once

#include "catalogue.h"

#include <QObject>

#include <span>
#include <vector>

class QAbstractButton;

// Makes each option frame one Tab stop, at its checked radio button, and none while
// nothing in it is checked. Qt would stop at whichever radio of the frame last had the
// focus, checked or not.
class TOptionTabStops : public QObject {
public:
    // The form's option controls in catalogue order; only the radio buttons are followed.
    explicit TOptionTabStops(std::span<QAbstractButton *const, Catalogue::optionCount> buttons);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply() const;

    std::vector<QAbstractButton *> m_radios;
};
