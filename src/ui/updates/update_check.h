#pragma once

#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

// The run counter: 1 + the runs in which the start-up timer fired; missing or unreadable
// counts as 1.
int ReadCountRuns();
void IncCountRuns();

// Six or more whole days between now and "LastUpdate" (either way). A missing "LastUpdate"
// is stored as now, so the first look never finds a check due.
bool IsUpdateDue();

// What the downloaded description file says.
struct TUpdateDescription {
    enum Verdict { Unreadable, Empty, NotNewer, NewerButShort, Newer } verdict = Unreadable;
    QStringList lines;  // lines 2 to 5 that were present
};
// Line 1 is the newest build ("." as decimal separator; anything else counts as 1),
// compared with ProductBuild; lines 2 to 5 are shown as they are.
TUpdateDescription ReadUpdateDescription(const QString& path);

// Downloads the update description into a file on a thread of its own. "LastUpdate" is set
// when the download begins; after any failure the file is left empty (or absent).
class TDownLoader : public QThread {
    Q_OBJECT
public:
    TDownLoader(QString url, QString toFile, QObject* parent = nullptr)
        : QThread(parent), FURL(std::move(url)), FToFolder(std::move(toFile)) {}
    ~TDownLoader() override;

    // Gives up the download (the program is ending); safe from any thread.
    void Cancel() { FCancel = true; }

protected:
    void run() override;

private:
    QString FURL;
    QString FToFolder;  // the file to write, name included
    std::atomic<bool> FCancel = false;
};

// Where the description is downloaded to: "updates.txt" in the data folder.
QString UpdateDescriptionPath();
