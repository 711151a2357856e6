// Writes the shared quote cases' expected files into a folder, for the display tests
// written in shell, so that each expectation is typed once, in quotecases.h; the
// window's accessible controls (accessiblecontrols.h), a line "ROLE<TAB>NAME" each; and
// where each control stands in the form, read from its .ui, a line
// "ROLE<TAB>NAME<TAB>X<TAB>Y<TAB>WIDTH<TAB>HEIGHT" each, in the client area's pixels,
// for the tests that work a window no AT-SPI client reaches (Windows' under Wine).
//   quote_fixtures FOLDER FORM_UI

#include "accessiblecontrols.h"
#include "quotecases.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRect>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

using namespace Qt::StringLiterals;

struct FormWidget {
    QString className;
    QString objectName;
    QRect geometry; // in the form's coordinates
    QHash<QString, QString> properties;
};

// Every widget of a Qt Designer form, its geometry made the form's own.
QList<FormWidget> readForm(QIODevice &ui, QString *error)
{
    QList<FormWidget> widgets;
    QList<qsizetype> open; // the widgets being read, innermost last
    QXmlStreamReader xml(&ui);
    QString property;
    QRect rect;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView tag = xml.name();
            if (tag == "widget"_L1) {
                widgets.append({xml.attributes().value("class"_L1).toString(),
                                xml.attributes().value("name"_L1).toString(),
                                {},
                                {}});
                open.append(widgets.size() - 1);
            } else if (tag == "property"_L1) {
                property = xml.attributes().value("name"_L1).toString();
            } else if (!open.isEmpty() && property == "geometry"_L1 && tag != "rect"_L1) {
                const int value = xml.readElementText().toInt();
                if (tag == "x"_L1)
                    rect.moveLeft(value);
                else if (tag == "y"_L1)
                    rect.moveTop(value);
                else if (tag == "width"_L1)
                    rect.setWidth(value);
                else if (tag == "height"_L1)
                    rect.setHeight(value);
            } else if (!open.isEmpty() && (tag == "string"_L1 || tag == "cstring"_L1)) {
                widgets[open.last()].properties.insert(property, xml.readElementText());
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == "widget"_L1) {
                open.removeLast();
            } else if (xml.name() == "property"_L1 && property == "geometry"_L1 &&
                       !open.isEmpty()) {
                // A child's geometry is its parent's; the form's own is its origin.
                FormWidget &widget = widgets[open.last()];
                widget.geometry =
                    open.size() == 1
                        ? QRect(QPoint(), rect.size())
                        : rect.translated(widgets[open[open.size() - 2]].geometry.topLeft());
                rect = {};
            }
            if (xml.name() == "property"_L1)
                property.clear();
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return widgets;
}

// The caption a label is spoken by, as the window names it: without the closing colon.
QString spokenName(QString caption)
{
    while (caption.endsWith(u':') || caption.endsWith(u' '))
        caption.chop(1);
    return caption;
}

// Each control a user works, by its accessible role and name, at its place: the boxes
// and the list named by their labels, the buttons by their names or captions, the
// options by the catalogue's captions. Empty, with the reason, if the form and the
// table of accessible controls disagree.
QByteArray placesTable(const QList<FormWidget> &form, QString *error)
{
    QHash<QString, QString> labelled; // control's object name -> its label's caption
    for (const FormWidget &widget : form)
        if (widget.className == "QLabel"_L1 && widget.properties.contains(u"buddy"_s))
            labelled.insert(widget.properties.value(u"buddy"_s),
                            spokenName(widget.properties.value(u"text"_s)));
    QHash<QString, QString> captions; // option's object name -> its caption
    for (const TCatalogueOption &option : Catalogue::options())
        captions.insert(option.controlName.toString(), option.caption.toString());
    const QHash<QString, const char *> roles = {
        {u"QLineEdit"_s, "text"},     {u"TMemo"_s, "text"},         {u"TListBox"_s, "list"},
        {u"QPushButton"_s, "button"}, {u"QRadioButton"_s, "radio"}, {u"QCheckBox"_s, "check"},
    };
    QList<std::pair<QByteArray, QString>> expected;
    for (const AccessibleControls::Control &control : AccessibleControls::all())
        if (control.role != AccessibleControls::Role::Panel)
            expected.append({AccessibleControls::roleName(control.role), control.name});

    QByteArray table;
    for (const FormWidget &widget : form) {
        const char *role = roles.value(widget.className);
        if (!role)
            continue;
        QString name = labelled.value(widget.objectName);
        if (name.isEmpty())
            name = captions.value(widget.objectName);
        if (name.isEmpty())
            name = widget.properties.value(u"accessibleName"_s, widget.properties.value(u"text"_s));
        if (!expected.removeOne({QByteArray(role), name})) {
            *error = u"%1 (%2 %3) is not one of the accessible controls"_s.arg(
                widget.objectName, QLatin1String(role), name);
            return {};
        }
        const QRect &place = widget.geometry;
        table += QByteArray(role) + '\t' + name.toUtf8() + '\t' + QByteArray::number(place.x()) +
                 '\t' + QByteArray::number(place.y()) + '\t' + QByteArray::number(place.width()) +
                 '\t' + QByteArray::number(place.height()) + '\n';
    }
    if (!expected.isEmpty()) {
        *error = u"the form has no %1 %2"_s.arg(QLatin1String(expected.first().first),
                                                expected.first().second);
        return {};
    }
    return table;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    const QString folder = QFile::decodeName(argv[1]);
    if (!QDir().mkpath(folder))
        return 1;
    const std::pair<const char *, const QByteArray &> cases[] = {
        {"start_up.txt", QuoteCases::StartUp::fileBytes},
        {"worked_case.txt", QuoteCases::WorkedCase::fileBytes},
        {"worked_case_ascii.txt", QuoteCases::WorkedCase::asciiFileBytes},
    };
    for (const auto &[name, bytes] : cases)
        if (!write(folder + u'/' + QLatin1String(name), bytes))
            return 1;
    QByteArray table;
    for (const AccessibleControls::Control &control : AccessibleControls::all())
        table += QByteArray(AccessibleControls::roleName(control.role)) + '\t' +
                 control.name.toUtf8() + '\n';
    if (!write(folder + u"/accessible_controls.tsv"_s, table))
        return 1;

    QFile ui(QFile::decodeName(argv[2]));
    QString error;
    if (!ui.open(QIODevice::ReadOnly))
        error = ui.errorString();
    const QByteArray places =
        error.isEmpty() ? placesTable(readForm(ui, &error), &error) : QByteArray();
    if (places.isEmpty()) {
        std::fprintf(stderr, "quote_fixtures: %s: %s\n", argv[2], qPrintable(error));
        return 1;
    }
    return write(folder + u"/control_places.tsv"_s, places) ? 0 : 1;
}
