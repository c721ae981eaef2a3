#pragma once

#include <QPointer>
#include <QString>

class PublicationEngine;

// A post held while the editor or a question is open on it: no job starts on it, and what a
// look at its community finds waits (PublicationEngine::Hold). It lets go by itself when it
// goes out of scope, on every path (an early return, an exception, the program ending while
// a modal loop runs), or earlier by Release(); an engine already gone is left alone.
class THeldPost {
public:
    THeldPost(PublicationEngine& engine, const QString& key);
    ~THeldPost();
    THeldPost(const THeldPost&) = delete;
    THeldPost& operator=(const THeldPost&) = delete;

    // Lets go now; what waited for the hold is applied. Once only.
    void Release();

private:
    QPointer<PublicationEngine> engine_;
    QString key_;
};
