#include "ui/main/window_place_keeper.h"

#include "ui/main/window_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// Owned by the window it watches.
class PlaceKeeper : public QObject {
public:
    PlaceKeeper(QWidget* window, std::optional<TWindowPlace> kept)
        : QObject(window), window_(window), written_(std::move(kept)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Hidden in the tray, closed, or ended with the session: each passes here.
        if (watched == window_ && (event->type() == QEvent::Hide || event->type() == QEvent::Close))
            Keep();
        return false;
    }

private:
    void Keep() {
        const bool maximised = window_->isMaximized();
        const TWindowPlace place{maximised ? window_->normalGeometry() : window_->geometry(),
                                 maximised};
        if (!place.geometry.isValid() || place == written_) return;
        if (WriteWindowPlace(place)) written_ = place;
    }

    QWidget* window_;
    std::optional<TWindowPlace> written_;  // what the settings hold already
};

QList<QRect> AvailableScreenAreas() {
    QList<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen()) areas << screen->availableGeometry();
    }
    return areas;
}

}  // namespace

void KeepWindowPlace(QWidget* window) {
    const std::optional<TWindowPlace> kept = ReadWindowPlace();
    const std::optional<QRect> keptGeometry =
        kept ? std::optional<QRect>(kept->geometry) : std::nullopt;
    window->setGeometry(
        OpeningGeometry(keptGeometry, AvailableScreenAreas(), kDefaultMainWindowSize));
    if (kept && kept->maximised)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    window->installEventFilter(new PlaceKeeper(window, kept));
}
