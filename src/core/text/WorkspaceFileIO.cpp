/*
 * Moves workspace text between files and the workspace. Reading decodes the bytes with
 * TextFileCodec and lays the fields out with DelimitedFieldReader. Writing encodes with
 * TextFileCodec, then either appends in place or goes through replace(). Each failure returns
 * false with the device's error text in error, and a failed read leaves text as it was.
 */
#include "core/text/WorkspaceFileIO.h"

#include "core/text/DelimitedFieldReader.h"
#include "core/text/TextFileCodec.h"

#include <QFile>
#include <QSaveFile>

bool WorkspaceFileIO::readForDisplay(const QString& path, QString& text, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    QString decoded;
    {
        const QByteArray bytes = file.readAll();
        // readAll gives no failure of its own, so the device error is checked here to catch a read
        // error instead of showing a short text.
        if (file.error() != QFileDevice::NoError) {
            error = file.errorString();
            return false;
        }
        decoded = TextFileCodec::decode(bytes);
    }
    text = DelimitedFieldReader::toWorkspaceText(decoded);
    return true;
}

bool WorkspaceFileIO::write(const QString& path, const QString& text, bool append, QString& error) {
    const QByteArray bytes = TextFileCodec::encode(text);
    if (append) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            error = file.errorString();
            return false;
        }
        // A full disk can take part of the text: cut the file back to what it held before.
        const qint64 before = file.size();
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            error = file.errorString();
            file.resize(before);
            return false;
        }
        file.close();
        // Closing can still flush buffered bytes and fail. The handle is closed by then, so the
        // file is cut back through its path.
        if (file.error() != QFileDevice::NoError) {
            error = file.errorString();
            QFile::resize(path, before);
            return false;
        }
        return true;
    }
    return replace(path, bytes, error);
}

bool WorkspaceFileIO::replace(const QString& path, const QByteArray& bytes, QString& error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // commit renames the temporary file over the target. When it fails, the target keeps its old
    // content.
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
