#include "core/archive/NewRecords.h"

#include <QHash>
#include <vector>

namespace NewRecords {

qsizetype alreadyArchived(const QStringList& archived, const QStringList& download) {
    // The longest start of the download that is an end of the archive: the prefix function of
    // download + separator + archived (linear in both, so 10,000 records cost milliseconds).
    // Lines are compared as small numbers; the separator equals none.
    QHash<QString, int> codes;
    const qsizetype m = std::min(download.size(), archived.size());
    std::vector<int> s;
    s.reserve(size_t(m + 1 + m));
    for (qsizetype i = 0; i < m; ++i) {
        auto known = codes.constFind(download[i]);
        if (known == codes.constEnd())
            known = codes.insert(download[i], int(codes.size()) + 1);
        s.push_back(*known);
    }
    s.push_back(0);
    for (qsizetype i = archived.size() - m; i < archived.size(); ++i)
        s.push_back(codes.value(archived[i], -1));
    std::vector<qsizetype> prefix(s.size(), 0);
    for (size_t i = 1; i < s.size(); ++i) {
        qsizetype k = prefix[i - 1];
        while (k > 0 && s[i] != s[size_t(k)])
            k = prefix[size_t(k - 1)];
        if (s[i] == s[size_t(k)])
            ++k;
        prefix[i] = k;
    }
    return prefix.back();
}

Split split(const QStringList& archived, const QStringList& download) {
    if (download.size() <= archived.size() &&
        std::equal(download.begin(), download.end(), archived.begin()))
        return {archived.size(), download.size()};
    const qsizetype k = alreadyArchived(archived, download);
    return {k, k};
}

} // namespace NewRecords
