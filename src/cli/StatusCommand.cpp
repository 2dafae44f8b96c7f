/*
 * Queries the meter's status and prints it either as indented JSON or as aligned text lines. In
 * JSON every ability appears as a true or false field, while the text lists only the abilities
 * that are on, in the order of the abilities list.
 */
#include "cli/CliLink.h"
#include "cli/Commands.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

// Model, version, serial number, number of logged readings and what the meter can do, as the
// window's status display shows them: both take them from the session's identity.
int Commands::status(CliLink& link, bool json) {
    const auto meter = link.queryStatus();
    if (!meter)
        return link.failure();
    const QList<std::pair<const char*, bool>> abilities{
        {"log", meter->hasLog},         {"glp", meter->hasGLP},
        {"autolog", meter->canAutoLog}, {"stirrer", meter->canStir},
        {"maxmin", meter->hasMaxMin},   {"voltage", meter->reportsVoltage}};
    QJsonObject object{{"port", link.state().portName},
                       {"model", meter->reportedModel},
                       {"version", meter->firmwareVersion},
                       {"serial", meter->serialNumber},
                       {"batteryLow", meter->batteryLow}};
    // The logged count appears, in both forms, only for a meter with a log.
    if (meter->hasLog)
        object.insert("logged", meter->numLogged);
    QStringList can;
    // A meter with only log and glp on gives all six ability keys in the object but the text line
    // Can: log glp.
    for (auto [name, on] : abilities) {
        object.insert(name, on);
        if (on)
            can << name;
    }
    QTextStream out(stdout);
    if (json) {
        out << QJsonDocument(object).toJson(QJsonDocument::Indented);
        return ExitCode::kDone;
    }
    out << "Model:           " << meter->reportedModel << '\n'
        << "Version:         " << meter->firmwareVersion << '\n'
        << "Serial number:   " << meter->serialNumber << '\n';
    if (meter->hasLog)
        out << "Logged readings: " << meter->numLogged << '\n';
    out << "Can:             " << can.join(u' ') << '\n';
    // Battery gets a text line only when low; the JSON always carries batteryLow.
    if (meter->batteryLow)
        out << "Battery:         low\n";
    return ExitCode::kDone;
}
