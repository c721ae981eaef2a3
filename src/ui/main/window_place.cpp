#include "ui/main/window_place.h"

#include "common/errors.h"
#include "common/settings_store.h"

#include <QStringList>

namespace {

const QString kGeometryName = QStringLiteral("WindowGeometry");
const QString kMaximisedName = QStringLiteral("WindowMaximized");

// At least this much of the window lies on a screen for it to be found and grabbed there.
constexpr int kLeastShownWidth = 120;
constexpr int kLeastShownHeight = 60;

// "left,top,width,height"; none for anything else or an empty size.
std::optional<QRect> ParseGeometry(const QString& text) {
    const QStringList numbers = text.split(u',');
    if (numbers.size() != 4) return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = numbers[i].trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

bool ReachableOn(const QRect& window, const QRect& screen) {
    const QRect shown = window.intersected(screen);
    return window.top() >= screen.top() &&
           shown.width() >= std::min(kLeastShownWidth, window.width()) &&
           shown.height() >= std::min(kLeastShownHeight, window.height());
}

}  // namespace

std::optional<TWindowPlace> ReadWindowPlace() {
    TSettingsKey key;
    if (!key.Open() || !key.ValueExists(kGeometryName)) return std::nullopt;
    try {
        const std::optional<QRect> geometry = ParseGeometry(key.ReadString(kGeometryName));
        if (!geometry) return std::nullopt;
        const bool maximised = key.ValueExists(kMaximisedName) && key.ReadBool(kMaximisedName);
        return TWindowPlace{*geometry, maximised};
    } catch (const ESettingsReadError&) {
        return std::nullopt;
    }
}

bool WriteWindowPlace(const TWindowPlace& place) {
    TSettingsKey key;
    if (!key.Open()) return false;
    const QRect& g = place.geometry;
    const bool geometryWritten = key.WriteString(
        kGeometryName,
        QStringLiteral("%1,%2,%3,%4").arg(g.left()).arg(g.top()).arg(g.width()).arg(g.height()));
    return key.WriteBool(kMaximisedName, place.maximised) && geometryWritten;
}

QRect OpeningGeometry(const std::optional<QRect>& kept, const QList<QRect>& screens,
                      QSize defaultSize) {
    if (kept && kept->isValid()) {
        for (const QRect& screen : screens) {
            if (ReachableOn(*kept, screen)) return *kept;
        }
    }
    if (screens.isEmpty()) return QRect(QPoint(0, 0), defaultSize);
    const QRect& primary = screens.first();
    QRect centred(QPoint(0, 0), defaultSize.boundedTo(primary.size()));
    centred.moveCenter(primary.center());
    return centred;
}
