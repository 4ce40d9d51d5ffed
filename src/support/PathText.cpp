/*
 * Text helpers for slash-separated paths and file names. Most of them return views into the
 * argument, so the caller's string must outlive the result; numberedName and shortPathText build
 * new strings. extensionDot is the single rule for where an extension begins, and it is shared by
 * extensionOf, withoutExtension and numberedName.
 */
#include "support/PathText.h"

namespace qm {

namespace {

// The last dot counts: "a.tar.gz" has the extension "gz". A dot at index 0 or at the end gives -1.
qsizetype extensionDot(QStringView name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && dot < name.size() - 1 ? dot : -1;
}

} // namespace

QStringView withoutTrailingSlashes(QStringView path) {
    // The size check keeps a lone "/": "//" becomes "/".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QStringView lastComponent(QStringView path) {
    const QStringView trimmed = withoutTrailingSlashes(path);
    if (trimmed == u"/")
        return QStringView(u""); // no components, so no last one
    // With no slash, lastIndexOf gives -1 and mid(0) returns the whole text.
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

QStringView parentFolder(QStringView path) {
    const QStringView trimmed = withoutTrailingSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    // Every slash before the name goes: ".../Downloads//big.iso" is in ".../Downloads".
    return withoutTrailingSlashes(trimmed.left(slash == 0 ? 1 : slash));
}

QStringView extensionOf(QStringView name) {
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QStringView() : name.mid(dot + 1);
}

QStringView withoutExtension(QStringView name) {
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

// "report.pdf" with 2 gives "report 2.pdf", and ".profile" gives ".profile 2".
QString numberedName(QStringView name, qint64 n) {
    QString result = withoutExtension(name).toString() + u' ' + QString::number(n);
    const QStringView extension = extensionOf(name);
    if (!extension.isEmpty())
        result += u'.' + extension.toString();
    return result;
}

QString shortPathText(QStringView path, qsizetype keep) {
    if (path.size() <= 2 * keep + 1)
        return path.toString();
    // Never cut a character that takes two UTF-16 units in half.
    qsizetype head = keep;
    // If unit head-1 is a high surrogate, its low partner would fall past the cut, so the head
    // keeps one unit fewer.
    if (path[head - 1].isHighSurrogate())
        --head;
    qsizetype tail = keep;
    // path[size - tail] is the first unit the tail keeps. If that unit is a low surrogate, the
    // tail also gives it up.
    if (path[path.size() - tail].isLowSurrogate())
        --tail;
    QString shortened = path.left(head).toString();
    shortened += QChar(0x2026);
    shortened += path.right(tail);
    return shortened;
}

} // namespace qm
