#pragma once

#include "plan/drop_import.h"

#include <QList>
#include <QObject>
#include <QStringList>

class QWidget;
class TPostController;

// Files dropped on the window become posts, after a dialog that lists them and asks for the
// community, the first time and the spacing (opened once the drop has ended).
class TDropImporter : public QObject {
    Q_OBJECT
public:
    TDropImporter(TPostController& controller, QWidget* window);

    void ImportDroppedFiles(const QStringList& files);
    bool IsImporting() const { return running_ > 0; }
    // What the last drop added, as the status bar said it.
    QString LastImportSummary() const { return lastSummary_; }

signals:
    void statusShown(const QString& text, int milliseconds);
    void postShown(const QString& key);
    void finished();

private:
    // What the dropped files hold; what cannot be read is said, and the rest stays.
    QList<TDroppedPost> ReadDroppedFiles(const QStringList& files);
    void ImportFiles(const QStringList& files);

    TPostController& controller_;
    QWidget* window_;
    int running_ = 0;
    QString lastSummary_;
};
