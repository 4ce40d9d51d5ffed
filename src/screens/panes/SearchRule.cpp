#include "screens/panes/SearchRule.h"

namespace qm {

QString SearchRule::trimmedQuery(const QString& searchText) {
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = searchText.size();
    while (begin < end && blank(searchText.at(begin)))
        ++begin;
    while (end > begin && blank(searchText.at(end - 1)))
        --end;
    return searchText.mid(begin, end - begin);
}

QString SearchRule::fold(const QString& text) {
    // Folding can change a composed letter's form again, so compose after it.
    return text.normalized(QString::NormalizationForm_C)
        .toCaseFolded()
        .normalized(QString::NormalizationForm_C);
}

} // namespace qm
