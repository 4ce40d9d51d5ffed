/*
 * Reads and writes the three plan files kept in the store's folder. Saved and PendingPlan convert
 * to and from JSON, and fromJson throws qm::Error on a bad shape. readDecoded turns that throw,
 * like an unreadable file, into nothing, so every load returns a whole value or nothing. Saves are
 * noexcept: they swallow exceptions while encoding, remove the file when handed nothing, and leave
 * the actual writing to AppFiles through write().
 */
#include "plan/TessaryStore.h"

#include "cleanup/AppFiles.h"
#include "platform/Platform.h"
#include "support/Error.h"
#include "support/IsoDate.h"
#include "support/TextList.h"
#include "support/Uuid.h"

#include <QFile>

namespace qm {

namespace {

const QString kSettingsOwner = QStringLiteral("the plan settings");
const QString kPendingOwner = QStringLiteral("the plan being written");
const QString kSavedPlanOwner = QStringLiteral("the last plan");

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    // A file that can't be opened and a read error after opening both give nothing; an empty file
    // gives empty bytes, which still go to the decoder.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

template <typename Decode>
auto readDecoded(const QString& path, Decode decode) -> std::optional<decltype(decode(Json()))> {
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    try {
        return decode(parseJson(*bytes));
    } catch (const Error&) {
        return std::nullopt;
    }
}

// A present key of the wrong type fails the whole read; null counts as missing.
void readFlag(const Json& object, const char* key, bool& flag) {
    const auto found = object.find(key);
    // For example, {"hasSent": null} keeps the default false, while {"hasSent": "yes"} throws, and
    // loadSettings then returns nothing for the whole file.
    if (found == object.end() || found->is_null())
        return;
    if (!found->is_boolean())
        throw Error(QStringLiteral("The value \u201c%1\u201d of %2 isn't true or false.")
                        .arg(QLatin1String(key), kSettingsOwner));
    flag = found->get<bool>();
}

} // namespace

QString TessaryStore::Saved::newDeviceID() {
    return newLowercaseUuidText();
}

Json TessaryStore::Saved::toJson() const {
    return Json{{"deviceID", toUtf8(deviceID)},
                {"replaceFileNames", replaceFileNames},
                {"askBeforeEach", askBeforeEach},
                {"hasSent", hasSent}};
}

TessaryStore::Saved TessaryStore::Saved::fromJson(const Json& json) {
    if (!json.is_object())
        throw Error(QStringLiteral("The plan settings aren't an object."));
    Saved saved;
    const auto device = json.find("deviceID");
    // A missing deviceID keeps the fresh id from Saved's member initializer, so a file without one
    // still yields a device id, though a new one on each read.
    if (device != json.end() && !device->is_null()) {
        std::optional<QString> text = jsonString(*device);
        if (!text)
            throw Error(QStringLiteral("The value \u201cdeviceID\u201d of %1 isn't a text.")
                            .arg(kSettingsOwner));
        saved.deviceID = std::move(*text);
    }
    readFlag(json, "replaceFileNames", saved.replaceFileNames);
    readFlag(json, "askBeforeEach", saved.askBeforeEach);
    readFlag(json, "hasSent", saved.hasSent);
    return saved;
}

Json TessaryStore::PendingPlan::toJson() const {
    return Json{{"runID", toUtf8(runID)},
                {"resultKey", toUtf8(resultKey)},
                {"placeholders", placeholders.toJson()},
                {"started", toUtf8(isoDateText(started))}};
}

TessaryStore::PendingPlan TessaryStore::PendingPlan::fromJson(const Json& json) {
    if (!json.is_object())
        throw Error(QStringLiteral("The plan being written isn't an object."));
    PendingPlan pending;
    // Unlike Saved, every key here is required: the first missing or mistyped one throws, and
    // loadPending then gives nothing.
    pending.runID = requiredJsonString(json, "runID", kPendingOwner);
    pending.resultKey = requiredJsonString(json, "resultKey", kPendingOwner);
    pending.placeholders =
        Placeholders::fromJson(requiredJsonKey(json, "placeholders", kPendingOwner));
    const QString started = requiredJsonString(json, "started", kPendingOwner);
    // The text must parse as an ISO date; one that doesn't fails the whole record rather than
    // leaving `started` empty.
    const std::optional<QDateTime> date = parseIsoDate(started);
    if (!date)
        throw Error(
            QStringLiteral("The value \u201cstarted\u201d of %1 isn't a date.").arg(kPendingOwner));
    pending.started = *date;
    return pending;
}

TessaryStore TessaryStore::forHome(const QString& home, const Platform& platform) {
    return TessaryStore(platform.dataFolder(home));
}

QString TessaryStore::settingsFile() const {
    return folder_ + QStringLiteral("/tessary.json");
}

QString TessaryStore::pendingFile() const {
    return folder_ + QStringLiteral("/plan-being-written.json");
}

QString TessaryStore::lastPlanFile() const {
    return folder_ + QStringLiteral("/last-plan.json");
}

QByteArray TessaryStore::encode(const Json& value) {
    return jsonBytes(value, true);
}

void TessaryStore::write(const std::optional<QByteArray>& bytes,
                         const QString& path) const noexcept {
    if (bytes)
        AppFiles(folder_).writeBytes(*bytes, path);
}

void TessaryStore::remove(const QString& path) const noexcept {
    // The result is ignored, so removing a file that is already gone is not an error.
    QFile::remove(path);
}

void TessaryStore::saveSettings(const Saved& settings) const noexcept {
    // Any exception from encoding or writing is caught to keep the noexcept promise; a failed save
    // just does nothing here.
    try {
        write(encode(settings.toJson()), settingsFile());
    } catch (...) {
    }
}

std::optional<TessaryStore::Saved> TessaryStore::loadSettings() const {
    return readDecoded(settingsFile(), [](const Json& json) { return Saved::fromJson(json); });
}

void TessaryStore::savePending(const std::optional<PendingPlan>& pending) const noexcept {
    if (!pending) {
        // No pending plan removes the file, so a later loadPending gives nothing.
        remove(pendingFile());
        return;
    }
    std::optional<QByteArray> bytes;
    try {
        bytes = encode(pending->toJson());
    } catch (...) {
        return; // the old file stays
    }
    write(bytes, pendingFile());
}

std::optional<TessaryStore::PendingPlan> TessaryStore::loadPending() const {
    return readDecoded(pendingFile(), [](const Json& json) { return PendingPlan::fromJson(json); });
}

void TessaryStore::savePlan(const std::optional<JSONValue>& plan,
                            const QSet<QString>& cleaned) const noexcept {
    if (!plan) {
        remove(lastPlanFile());
        return;
    }
    QByteArray suggestions;
    try {
        // If the plan can't be turned into compact text, the file is removed. A failure further
        // down instead keeps the old file.
        suggestions = plan->compactText();
    } catch (...) {
        remove(lastPlanFile());
        return;
    }
    std::optional<QByteArray> bytes;
    try {
        // QSet has no defined order, so the ids are sorted by code point to give the same file for
        // the same set: {"b","a"} writes ["a","b"].
        QStringList ids(cleaned.begin(), cleaned.end());
        sortByScalarValues(ids);
        Json list = Json::array();
        for (const QString& id : ids)
            list.push_back(toUtf8(id));
        // The suggestions are stored as one base64 string of their compact JSON, not as nested
        // JSON.
        const Json file{{"suggestions", suggestions.toBase64().toStdString()},
                        {"cleaned", std::move(list)}};
        bytes = jsonBytes(file, false);
    } catch (...) {
        return;
    }
    write(bytes, lastPlanFile());
}

std::optional<TessaryStore::StoredPlan> TessaryStore::loadPlan() const {
    return readDecoded(lastPlanFile(), [](const Json& json) {
        if (!json.is_object())
            throw Error(QStringLiteral("The last plan isn't an object."));
        const QString text = requiredJsonString(json, "suggestions", kSavedPlanOwner);
        // toLatin1 turns other characters into "?", which base64 refuses.
        const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        // `decoded` converts to false when the strict decode met a bad character, so no partial
        // bytes are kept.
        if (!decoded)
            throw Error(QStringLiteral("The last plan isn't valid base64."));
        const Json& ids = requiredJsonKey(json, "cleaned", kSavedPlanOwner);
        if (!ids.is_array())
            throw Error(QStringLiteral("The cleaned actions of the last plan aren't a list."));
        StoredPlan stored;
        // Every entry must be a string: a single number fails the whole load, and duplicate ids
        // collapse into one in the set.
        for (const Json& id : ids) {
            std::optional<QString> text = jsonString(id);
            if (!text)
                throw Error(QStringLiteral("A cleaned action of the last plan isn't a text."));
            stored.cleaned.insert(*text);
        }
        // The plan is parsed only after the ids have been checked; a qm::Error from the parse also
        // makes loadPlan return nothing.
        stored.plan = JSONValue::parse(*decoded);
        return stored;
    });
}

} // namespace qm
