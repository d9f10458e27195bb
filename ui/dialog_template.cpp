/*
 * Turns the JSON text of a dialog into a CDialogTemplate. LoadDialogTemplate reads the resource
 * named after the id and hands its bytes to ParseDialogTemplate, which takes the font and the
 * dialog's own place first and then each control in array order, using ReadRect and ReadStyle for
 * both. The parser reports a fault by returning false with a text, and the loader turns that into
 * an exception naming the template.
 */
#include "dialog_template.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

#include "resources.h"

namespace tessik {
namespace {

// Styles are written as hexadecimal texts ("0x50010001") so the data reads
// like the resource script it stands for; plain numbers are accepted too.
bool ReadStyle(const QJsonValue& value, std::uint32_t& style) {
    // An absent style means no style bits, so a template may leave the key out.
    if (value.isUndefined() || value.isNull()) {
        style = 0;
        return true;
    }
    if (value.isDouble()) {
        style = static_cast<std::uint32_t>(value.toInteger());
        return true;
    }
    bool ok = false;
    // Base 0 lets the prefix pick the base: "0x10" gives 16 and "10" gives 10. A text that is no
    // number, or a value of another JSON type, leaves ok false.
    style = value.toString().toUInt(&ok, 0);
    return ok;
}

bool ReadRect(const QJsonObject& o, int& x, int& y, int& cx, int& cy) {
    // All four keys are checked before the first output is written; a missing key is no number, so
    // it fails here too.
    for (const char* key : {"x", "y", "cx", "cy"})
        if (!o.value(QLatin1String(key)).isDouble()) return false;
    x = o.value(QLatin1String("x")).toInt();
    y = o.value(QLatin1String("y")).toInt();
    cx = o.value(QLatin1String("cx")).toInt();
    cy = o.value(QLatin1String("cy")).toInt();
    return true;
}

}  // namespace

// The pointer goes into m_controls, so it holds only while that vector is unchanged. With a
// repeated id the first control in template order wins.
const CControlTemplate* CDialogTemplate::Find(int id) const {
    for (const CControlTemplate& c : m_controls)
        if (c.m_nId == id) return &c;
    return nullptr;
}

bool ParseDialogTemplate(const QByteArray& json, CDialogTemplate& tmpl, QString& error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject()) {
        error = QStringLiteral("not a JSON object: ") + parseError.errorString();
        return false;
    }
    const QJsonObject root = doc.object();
    CDialogTemplate t;
    t.m_nId = root.value(QLatin1String("id")).toInt();
    t.m_strCaption = root.value(QLatin1String("caption")).toString();
    const QJsonObject font = root.value(QLatin1String("font")).toObject();
    t.m_strFontFace = font.value(QLatin1String("face")).toString();
    t.m_nFontPoints = font.value(QLatin1String("points")).toInt();
    t.m_nFontWeight = font.value(QLatin1String("weight")).toInt(400);
    t.m_bFontItalic = font.value(QLatin1String("italic")).toBool();
    // BuildDialog derives its base units from this font, so a template cannot be laid out without
    // one. A missing point size reads as 0 and ends here as well.
    if (t.m_strFontFace.isEmpty() || t.m_nFontPoints <= 0) {
        error = QStringLiteral("the template has no font");
        return false;
    }
    if (!ReadRect(root, t.m_x, t.m_y, t.m_cx, t.m_cy) ||
        !ReadStyle(root.value(QLatin1String("style")), t.m_nStyle) ||
        !ReadStyle(root.value(QLatin1String("exstyle")), t.m_nExStyle)) {
        error = QStringLiteral("the dialog's place, size or style is malformed");
        return false;
    }
    const QJsonArray controls = root.value(QLatin1String("controls")).toArray();
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QJsonObject o = controls.at(i).toObject();
        CControlTemplate c;
        // Without an id a control gets -1, which CBuiltDialog::Control refuses to look up.
        c.m_nId = o.value(QLatin1String("id")).toInt(-1);
        c.m_strClass = o.value(QLatin1String("class")).toString();
        c.m_strText = o.value(QLatin1String("text")).toString();
        c.m_nIcon = o.value(QLatin1String("icon")).toInt(0);
        // Only an empty class is refused here; a class the builder does not know passes and raises
        // later, in MakeControl.
        if (c.m_strClass.isEmpty() || !ReadRect(o, c.m_x, c.m_y, c.m_cx, c.m_cy) ||
            !ReadStyle(o.value(QLatin1String("style")), c.m_nStyle) ||
            !ReadStyle(o.value(QLatin1String("exstyle")), c.m_nExStyle)) {
            error = QStringLiteral("control %1 is malformed").arg(i + 1);
            return false;
        }
        t.m_controls.push_back(c);
    }
    // The caller's template is written only now, so a failed parse leaves it as it was.
    tmpl = std::move(t);
    return true;
}

CDialogTemplate LoadDialogTemplate(int id) {
    EnsureResources();
    QFile file(QStringLiteral(":/res/dialog_%1.json").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("dialog template " + std::to_string(id) + " is missing");
    CDialogTemplate tmpl;
    QString error;
    if (!ParseDialogTemplate(file.readAll(), tmpl, error))
        throw std::runtime_error("dialog template " + std::to_string(id) + ": " + error.toStdString());
    return tmpl;
}

}  // namespace tessik
