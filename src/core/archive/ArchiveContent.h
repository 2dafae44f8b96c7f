#pragma once

#include "core/archive/AuditChain.h"

#include <QString>

class QSqlDatabase;

// An item's content as the archive holds it now, for the hash of its audit row.
namespace ArchiveContent {

// The audit events whose row covers the content of their item (the others only name it).
bool coversContent(const QString& event);
bool load(QSqlDatabase& db, qint64 item, AuditChain::Content& content, QString& error);
// The hash an audit row of that event and item carries.
bool hashFor(QSqlDatabase& db, const QString& event, qint64 item, QString& hash, QString& error);

inline const QString kArchived = QStringLiteral("archived");
inline const QString kRunStarted = QStringLiteral("run started");
inline const QString kRunEnded = QStringLiteral("run ended");
inline const QString kRunInterrupted = QStringLiteral("run ended (interrupted)");
inline const QString kErase = QStringLiteral("log erased");
inline const QString kNote = QStringLiteral("note added");

} // namespace ArchiveContent
