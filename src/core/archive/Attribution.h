#pragma once

#include <QString>

// Who and what writes to the archive: the login name, the computer and the program's version.
struct Attribution {
    QString user, host, version;
    static Attribution current();
};
