#pragma once

#include "common/regional_format.h"
#include "queue/marker_escape.h"
#include "queue/post_records.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string_view>

// Writing the queue file's entries as text (queue_file_markers.h has the format).
namespace queuefile {

// The file's text as it is built, handed out as UTF-8 a batch at a time.
class EntryWriter {
public:
    // About a thousand posts.
    static constexpr qsizetype kBatchChars = 512 * 1024;

    qsizetype Size() const { return text_.size(); }
    QByteArray TakeUtf8() {
        QByteArray bytes = text_.toUtf8();
        text_.resize(0);  // keeps the buffer for the next batch
        return bytes;
    }

    EntryWriter& Ascii(std::string_view text) {
        text_.append(QLatin1StringView(text.data(), qsizetype(text.size())));
        return *this;
    }

    EntryWriter& Text(QStringView text) {
        text_.append(text);
        return *this;
    }

    EntryWriter& Escaped(QStringView value, skedlo::LineBreaks breaks) {
        skedlo::AppendEscapedQueueValue(text_, value, breaks);
        return *this;
    }

    // "<start><escaped value><end>" and CR LF.
    void Line(std::string_view start, QStringView value, std::string_view end) {
        Ascii(start).Escaped(value, skedlo::LineBreaks::EscapeAll).Ascii(end).Ascii("\r\n");
    }

private:
    QString text_;
};

// The entry that tells this format's version (and keeps older versions from publishing it).
void AppendFormatEntry(EntryWriter& out);
// One post's entry.
void AppendEntry(EntryWriter& out, const TMyVKItems& item,
                 const skedlo::DateTimePatterns& patterns);

}  // namespace queuefile
