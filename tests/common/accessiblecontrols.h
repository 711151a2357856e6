#pragma once

#include "catalogue.h"

#include <QList>
#include <QString>

// What a screen reader must be told of the window's controls, each once: its role and
// its name, the caption a sighted user reads for it, as a listener understands it (no
// closing colon; "T O T A L" as the word). Two controls may share a name, never with
// the same role. The options' names are the catalogue's captions and the frames' its
// groups'; the rest are the form's own.
namespace AccessibleControls {

using namespace Qt::StringLiterals;

// Roles as both accessibility layers have them (Qt's and AT-SPI's).
enum class Role { Text, List, Button, Panel, Radio, Check };

struct Control {
    Role role;
    QString name;
};

inline const char *roleName(Role role)
{
    static constexpr const char *names[] = {"text", "list", "button", "panel", "radio", "check"};
    return names[static_cast<int>(role)];
}

inline QList<Control> all()
{
    QList<Control> controls = {
        {Role::Text, u"NOMBRE"_s},       {Role::Text, u"DIRECCION"_s},
        {Role::Text, u"CEDULA"_s},       {Role::Text, u"TELEFONO"_s},
        {Role::Text, u"TOTAL"_s},        {Role::Text, u"ARTICULOS"_s},
        {Role::List, u"Precio (U$S)"_s}, {Role::Button, u"Grabar"_s},
        {Role::Button, u"Cancelar"_s},   {Role::Button, u"Salir"_s},
        {Role::Button, u"TOTAL"_s},      {Role::Panel, u"Datos del Cliente"_s},
    };
    for (const TOptionGroup &group : Catalogue::groups())
        controls.append({Role::Panel, group.frameCaption.toString()});
    for (const TCatalogueOption &option : Catalogue::options())
        controls.append({option.group ? Role::Radio : Role::Check, option.caption.toString()});
    return controls;
}

} // namespace AccessibleControls
