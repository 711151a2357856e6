#pragma once

#include "catalogue.h"

#include <QtGlobal>

#include <cstddef>

// The catalogue index of the entry whose control has this name; the suites name only
// controls that exist, so an unknown one ends the test program.
inline std::size_t catalogueIndex(QStringView controlName)
{
    const auto options = Catalogue::options();
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].controlName == controlName)
            return i;
    }
    qFatal("no catalogue entry for %s", qPrintable(controlName.toString()));
}
